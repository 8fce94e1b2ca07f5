// The level's port onto the shell: the only file of the level engine that
// sees the shell's class.
#include "level/shell_port.h"

#include "app/shell.h"

namespace level {

namespace {

// The methods below look the shell up afresh on each call and keep no pointer to it. The result is
// null for a null runtime or when no shell is found, so it must be tested before use.
app::Shell* shellIn(rt::Runtime* runtime) { return runtime ? app::shellOf(*runtime) : nullptr; }

}  // namespace

// slot_ indexes the shell's per-level arrays unchecked, so it must stay within 0-7. Without a
// shell the score reads 0, which a caller cannot tell from a real 0.
double ShellPort::score() const {
  app::Shell* sh = shellIn(runtime_);
  return sh ? sh->progress.score[static_cast<std::size_t>(slot_)] : 0;
}

void ShellPort::addScore(double points) {
  if (app::Shell* sh = shellIn(runtime_)) sh->progress.addScore(slot_, points);
}

int ShellPort::playSeconds() const {
  app::Shell* sh = shellIn(runtime_);
  return sh ? sh->progress.playSeconds[static_cast<std::size_t>(slot_)] : 0;
}

void ShellPort::addPlaySecond() {
  if (app::Shell* sh = shellIn(runtime_)) sh->progress.addPlaySecond(slot_);
}

// `slot` is a reference into the shell, so the new id lands where stopPlayTimer and playTimer look
// for it. The old clock is cancelled before its id is overwritten; otherwise it could go on
// ticking with no handle left to stop it. Without a shell the tick is dropped and no clock starts.
void ShellPort::startPlayTimer(std::function<void()> tick, rt::Guard guard) {
  app::Shell* sh = shellIn(runtime_);
  if (!sh) return;
  rt::TimerId& slot = sh->playClocks.timer[static_cast<std::size_t>(slot_)];
  runtime_->clock().cancel(slot);
  slot = runtime_->clock().every(1000, std::move(tick), std::move(guard));
}

void ShellPort::stopPlayTimer() {
  if (app::Shell* sh = shellIn(runtime_))
    runtime_->clock().cancel(sh->playClocks.timer[static_cast<std::size_t>(slot_)]);
}

rt::TimerId ShellPort::playTimer() const {
  app::Shell* sh = shellIn(runtime_);
  return sh ? sh->playClocks.timer[static_cast<std::size_t>(slot_)] : 0;
}

// A missing shell reads as stopped, so play time does not count; muted() takes the opposite
// default and reads false.
bool ShellPort::playTimeStopped() const {
  app::Shell* sh = shellIn(runtime_);
  return !sh || sh->playClocks.stopped;
}

void ShellPort::stopPlayTime() {
  if (app::Shell* sh = shellIn(runtime_)) sh->playClocks.stopped = true;
}

bool ShellPort::muted() const {
  app::Shell* sh = shellIn(runtime_);
  return sh && sh->music.muted;
}

void ShellPort::setMuted(bool muted) {
  if (app::Shell* sh = shellIn(runtime_)) sh->music.setMuted(muted);
}

void ShellPort::startMusic() {
  if (app::Shell* sh = shellIn(runtime_)) sh->startMusic();
}

void ShellPort::stopAllSound() {
  if (app::Shell* sh = shellIn(runtime_)) sh->stopAllSound();
}

// Only the mode is passed on, not the slot or the level's number.
void ShellPort::unlockNext() {
  if (app::Shell* sh = shellIn(runtime_))
    sh->unlockNext(difficult_ ? app::Mode::Difficult : app::Mode::Easy);
}

void ShellPort::save() {
  if (app::Shell* sh = shellIn(runtime_)) sh->progress.save();
}

void ShellPort::offerInterstitial() {
  if (app::Shell* sh = shellIn(runtime_)) sh->offerInterstitial();
}

void ShellPort::dimBanner(bool dimmed) {
  if (app::Shell* sh = shellIn(runtime_)) sh->dimBanner(dimmed);
}

void ShellPort::showScreen(screens::Screen screen) {
  if (app::Shell* sh = shellIn(runtime_)) sh->show(screen);
}

rt::DisplayObject* ShellPort::levelCompletePanel() const {
  app::Shell* sh = shellIn(runtime_);
  return sh ? sh->find("stage_mc") : nullptr;
}

// The pointer is borrowed from the shell's flow, so look it up again rather than store it.
rt::DisplayObject* ShellPort::runningLevel() const {
  app::Shell* sh = shellIn(runtime_);
  return sh ? sh->flow.runningLevel.get() : nullptr;
}

}  // namespace level
