// The state digest: one 64-bit hash of everything in a session that can
// change its future play, and of nothing else, so that two runs fed the same
// events have the same digest on every run and every machine, and a replay
// that went another way shows it at once.
//
// It is the FNV-1a 64 hash of a canonical text, one line an item, in this
// order (`stateText` gives the text itself, for a diff):
//   state 1                          the format's version
//   clock NOW TICKS                  clock units (1/30000 s) and ticks run
//   random SEED DRAWS [q V ...]      the random source's seed, values drawn
//                                    from its stream since, and values queued
//   stage W H DOWN X Y               the root's size, the pointer held (0/1)
//                                    and where it is (root units)
//   ads LOADING READY SHOWING        the interstitial's state (0/1 each)
//   sound COPIES                     copies of the tune started since the last stop
//   timer DUE PERIOD                 every pending timer whose owner lives, in
//                                    the order they will run (PERIOD 0: one-shot)
//   tween PATH START DURATION YOYO X Y SX SY
//                                    every running tween of a living target:
//                                    its path ("off" when off the display
//                                    list), clock units, and its end values
//                                    ("-" for a value it does not move)
//   obj PATH KIND ...                every display object under the root, in
//                                    child order: a clip's frame, total frames,
//                                    playing and class; an image's asset and
//                                    size; a fill's or text's box; then for
//                                    all x y scaleX scaleY rotation visible,
//                                    the input flags (buttonMode mouseEnabled
//                                    mouseChildren), the scroll window and a
//                                    mask of the event types it listens to
//   field PATH.NAME VALUE            every field of every object with a field
//                                    table (the shell `main`, the running
//                                    level and its watchers, the preloader,
//                                    the games panel), by the console's names
// PATH is the chain of child positions from the root with the instance names
// ("3:main/0:bgClip_mc"): no pointer, address or allocation order goes in.
// A timer handle counts as none / on / off (pending or not), never its
// number. Numbers are written canonically, never by a formatting library: a
// whole number as an integer, NaN and infinities by name, -0 as 0, any other
// value below 2^30 as q<round(v * 2^32)> (so that a last-bit difference of a
// platform's sine in the art's positions does not count) and larger ones by
// their IEEE bits; numbers inside a field's JSON text are rewritten the same
// way. Left out: what only shows (alpha, glow, text, colours, the cursor),
// the renderer and its caches, the request log, the store's file and the
// loaded share (an input, recorded as such).
#pragma once

#include <cstdint>
#include <string>

#include "main/session.h"

namespace game {

std::string stateText(Session& session);
std::uint64_t stateDigest(Session& session);
// 16 lowercase hexadecimal digits.
std::string digestHex(std::uint64_t digest);

}  // namespace game
