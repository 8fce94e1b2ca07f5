// The frames of the art that the rules show or test, one name each: the art
// draws each of these frames and the rules show it by the same name. Frames
// count from 1; showing a frame means showing it and stopping there.
#pragma once

namespace frames {

// The couple `char_mc` (symbols Couple1..Couple4).
inline constexpr int kCoupleIdle = 1, kCoupleKissing = 2, kCoupleCaught = 3;
inline constexpr int kCoupleFrames = 3;

// The kiss meter `Loader_Mc`: frame 1 is empty and the meter shows its level
// as a frame; at kMeterFull or beyond it is full and the stage is won.
inline constexpr int kMeterEmpty = 1;
inline constexpr int kMeterFull = 90;
inline constexpr int kMeterFrames = 100;  // the frames after kMeterFull show it full too

// The mute button `mute_mc`.
inline constexpr int kSoundOn = 1, kMuted = 2;

// The fail panel `levelfail`: the face of every failure but scene 1's
// time-up, and the time-up face.
inline constexpr int kFailFace = 1, kTimeUpFace = 2;

// The stage-complete panel `level_pan`: showing its frame 2 makes it write the
// stage score and go back to frame 1.
inline constexpr int kStagePanelStill = 1, kStagePanelRefresh = 2;

// Onlookers (`Rchar_mc<k>`, `Lchar_mc<k>`). Frame 4 onwards differs by scene:
// in scenes 1 and 3 frame 4 is held (scene 3's left passer-by shows itself
// offended there); in scenes 2 and 4 frame 4 is sent away, 5 held walk and 6
// held sent-away.
inline constexpr int kOnlookerWalk = 1, kOnlookerTurn = 2, kOnlookerLook = 3;
inline constexpr int kOnlookerHeld = 4;  // scenes 1 and 3
inline constexpr int kOnlookerAway = 4, kOnlookerHeldWalk = 5,
                     kOnlookerHeldAway = 6;  // scenes 2, 4

// A turn clip (nested in an onlooker's turn frame): the look is reported on its last frame.
inline constexpr int kTurnClipFrames = 30;
// The balloon's flight (scene 2): it has flown on its last frame.
inline constexpr int kBalloonFrames = 40;

// Peekers `man1`..`man3`: idle, shown, the sent-away pose, and the exit run
// from frame 4 on (a tap plays it from that frame or a later one).
inline constexpr int kPeekerIdle = 1, kPeekerShown = 2, kPeekerAwayPose = 3, kPeekerExitRun = 4;

// The indicator `indicator_mcc`: at rest on frame 1; the announce run plays
// frames 2..30 and ends on the last.
inline constexpr int kIndicatorRest = 1, kAnnounceFirst = 2, kAnnounceLast = 30;

}  // namespace frames
