// The watchers' clip classes: the behaviour that the watcher symbols of the
// art attach by name. Each class is a timeline clip with frame scripts:
//
//  - turn clips (one class per drawing, right or left side): nested in an
//    onlooker's turn frame; 29 ticks after they appear, and 50 ms later, they
//    report the look to the running level and show their holder's look frame;
//  - the self-returning watcher (Symbol5_193, the onlookers of scenes 1, 3
//    and 4 and every peeker): stops on frame 1; on frame 3 it stops and shows
//    its own frame 1 2000 ms later;
//  - return clips (awrewtr_234, gfgfg_291, vbnvbnvn_106): after their frames
//    and a wait they show their holder's frame 1;
//  - the indicator (dfgdfg_146): rests on frame 1; its announce run ends on
//    frame 30 by handing over to the running level's peekers;
//  - the scene-2 passer-by (redeye_237): clears the level's balloon flag on
//    its walk frame; the balloon flight (vjxcvnxmvcv_251) sets it on frame 40.
//
// A delayed step belongs to its clip: when the clip is gone (its holder left
// the frame that held it) the step does nothing.
#pragma once

namespace rt {
class Runtime;
}

namespace watchers {

// Waits of the clip classes (their frames are the art's, art/frames.h).
inline constexpr double kTurnReportMs = 50;  // the last turn frame -> the look is reported, ms
inline constexpr double kLookMs = 2000;      // a self-returning clip's frame 3 lasts this long, ms

struct ReturnClipTiming {
  const char* name;  // the class the art attaches
  int frames;        // it stops on its last frame ...
  double waitMs;     // ... and shows its holder's frame 1 this long after, ms
};
inline constexpr ReturnClipTiming kReturnClips[3] = {
    {.name = "awrewtr_234", .frames = 11, .waitMs = 1200},
    {.name = "gfgfg_291", .frames = 7, .waitMs = 5000},
    {.name = "vbnvbnvn_106", .frames = 30, .waitMs = 3000}};

// Registers every watcher clip class with the runtime.
void registerClipClasses(rt::Runtime& runtime);

}  // namespace watchers
