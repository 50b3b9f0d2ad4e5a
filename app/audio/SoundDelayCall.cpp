/*
 * Plays the click through the scene's AudioManager while a named task on the owner waits to run
 * the action.
 */
#include "app/audio/SoundDelayCall.h"

#include "app/audio/AudioManager.h"
#include "engine/core/Engine.h"

namespace SoundDelayCall {

namespace {
// Both parameters are taken by value, so they live in the coroutine across the wait.
engine::Task actAfter(double seconds, std::function<void()> action) {
    co_await engine::seconds(seconds);
    action();
}
}  // namespace

void press(engine::Component& owner, const engine::AudioClipPtr& click, std::function<void()> action) {
    // Stopped before the clip check, so a press that throws has still cancelled the pending
    // action.
    owner.stopTask(kTaskName);
    if (!click) throw MissingClipError("");
    AudioManager::Main(owner.engine()).PlayNewSoundClip(click, click->name(), 1.0f, false, false, nullptr);
    if (action) owner.startTask(kTaskName, actAfter(click->length(), std::move(action)));
}

}  // namespace SoundDelayCall
