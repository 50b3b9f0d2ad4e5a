/*
 * Switches a character between its idle loop and a single jump. update() passes a tap to
 * PlayMovie(), which starts "play_1" only out of "idle_1"; when the player reports that it
 * stopped, Callback() starts the idle loop again. The player's current sequence is the only state
 * that decides, so no flag has to be kept in step with it.
 */
#include "app/viewers/VectorAnim_Controll.h"

#include "app/audio/TapSound.h"
#include "app/viewers/ContentTap.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void VectorAnim_Controll::start() {
    clip = getComponent<engine::VectorAnimationPlayer>();
    if (!clip || !clip->clip) return;
    // A clip made without the character's markers plays whole, as its idle loop.
    if (!clip->playSequence("idle_1", true)) {
        engine().log().warning("vector animation of '" + gameObject().name() + "': no sequence 'idle_1', so it plays whole");
        clip->playWhole(true);
    }
    for (const auto& warning : clip->clip->warnings())
        engine().log().warning("vector animation of '" + gameObject().name() + "': " + warning);
    engine().log().info("sequences: " + std::to_string(clip->clip->sequences().size()));
    for (const auto& s : clip->clip->sequences())
        engine().log().info(s.name + " " + std::to_string(s.start) + " - " + std::to_string(s.end));
    // The handler holds a Ref and tests it, so a stop reported after this component is gone does
    // nothing.
    engine::Ref<VectorAnim_Controll> self(this);
    subscription_ = clip->stopped.subscribe([self](engine::VectorAnimationPlayer& p) {
        if (self) self->Callback(p);
    });
}

void VectorAnim_Controll::update() {
    engine::GameObject* hit = ContentTap::hitThisFrame(engine());
    // Only the tag is compared, so a tap on any object tagged "COLLECT" starts the jump, not just
    // one on this character.
    if (hit && hit->compareTag("COLLECT")) PlayMovie();
}

void VectorAnim_Controll::PlayMovie() {
    // Null without a player, and such a tap ends in the knock below.
    const engine::VectorClip::Sequence* now = clip ? clip->currentSequence() : nullptr;
    engine().log().info("sequence: " + (now ? now->name : std::string("none")));
    // Every tap is heard: a jump springs, a tap in the middle of one only knocks.
    if (!now || now->name != "idle_1") return TapSound::play(engine(), kBusyClip);
    engine().log().info("click");
    TapSound::play(engine(), kJumpClip);
    clip->playSequence("play_1");
}

void VectorAnim_Controll::Callback(engine::VectorAnimationPlayer& stoppedClip) {
    // Only the end of the jump leads back to idle; a stop of another sequence is left alone.
    if (stoppedClip.currentSequenceIndex() == stoppedClip.sequenceIndex("play_1")) stoppedClip.playSequence("idle_1", true);
}

void VectorAnim_Controll::onDestroy() {
    if (clip) clip->stopped.unsubscribe(subscription_);
}
