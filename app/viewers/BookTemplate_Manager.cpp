/*
 * Runs a story scene by turning taps into a telling, a costume change or a knock. isReadyToClick
 * is the gate: tapped() closes it before a character's scenario, and that character's WaitSeq()
 * opens it again. In between, the character calls back into PlaySound() for its narration, which
 * also puts up the caption and leaves the sound in spoken_ for update() to watch.
 */
#include "app/viewers/BookTemplate_Manager.h"

#include "app/audio/AudioManager.h"
#include "app/audio/TapSound.h"
#include "app/viewers/ContentTap.h"
#include "app/viewers/ObjCon.h"
#include "app/ui/EffectYoYo_Blink.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <algorithm>
#include <vector>

BookTemplate_Manager* BookTemplate_Manager::find(engine::Engine& engine) {
    for (engine::GameObject* holder : engine.findAllWithTag("ObjectManager"))
        if (auto* manager = holder->getComponent<BookTemplate_Manager>()) return manager;
    return nullptr;
}

// The first character goes straight to tapped(), past the gate, which is still false by default;
// its scenario is what opens the gate later.
void BookTemplate_Manager::start() {
    if (!audioList)
        if (auto* holder = engine().findWithTag("AudioList")) audioList = holder->getComponent<AudioList>();
    if (captionText) captionText->gameObject().setActive(false);
    if (!characters.empty() && characters.front()) tapped(*characters.front());
}

// Climbs from the hit object through its parents and compares each level with the characters, so
// the nearest character above the collider wins. A hit on anything else gives null.
ObjCon* BookTemplate_Manager::characterHit() {
    engine::GameObject* hit = ContentTap::hitThisFrame(engine());
    // The collider may sit on the character or on a part of it.
    for (engine::GameObject* at = hit; at; at = at->parent())
        for (auto& character : characters)
            if (character && &character->gameObject() == at) return character.get();
    return nullptr;
}

void BookTemplate_Manager::update() {
    // The caption goes with its line.
    if (spoken_ && (spoken_->finished() || !spoken_->playing())) {
        // Letting go of the sound makes this run once for each caption.
        spoken_.reset();
        if (captionText) captionText->gameObject().setActive(false);
    }
    ObjCon* character = characterHit();
    if (!character) return;
    if (isReadyToClick) return tapped(*character);
    TapSound::play(engine(), kBusyClip);
}

void BookTemplate_Manager::tapped(ObjCon& character) {
    bool told = std::any_of(told_.begin(), told_.end(), [&](const auto& c) { return c.get() == &character; });
    engine().trace().emit("character", {{"name", character.gameObject().name()}, {"does", told ? "change" : "scenario"}});
    if (told) {
        TapSound::play(engine(), kChangeClip);
        return character.ChangeClothes();
    }
    // Noted before the scenario runs, so the next accepted tap on this character changes its
    // clothes.
    told_.emplace_back(&character);
    // The story's end takes taps again.
    isReadyToClick = false;
    character.ScenarioStart();
}

std::shared_ptr<Sound> BookTemplate_Manager::PlaySound(const std::string& key, float volume) {
    auto name = soundNames.find(key);
    // Two lookups, key to clip name and name to clip; a miss in either, or no list, ends in the
    // warning below.
    engine::AudioClipPtr clip = name != soundNames.end() && audioList ? audioList->GetAudioClip(name->second) : nullptr;
    if (!clip) {
        engine().log().warning("no clip for the sound '" + key + "'");
        return nullptr;
    }
    auto sound = AudioManager::Main(engine()).PlayNewSoundClip(clip, key, volume, false, false, nullptr);
    showCaption(key, sound);
    return sound;
}

void BookTemplate_Manager::showCaption(const std::string& key, const std::shared_ptr<Sound>& sound) {
    auto line = captions.find(key);
    // A sound without words returns here and leaves an earlier caption and its sound as they are.
    if (!captionText || !sound || line == captions.end()) return;
    captionText->text = line->second;
    captionText->gameObject().setActive(true);
    spoken_ = sound;
    engine().trace().emit("caption", {{"text", line->second}, {"sound", key}});
}

void BookTemplate_Manager::TweenEventActive() {
    // Gathered first and reset after the walk, so nothing ResetEffect() does can disturb the walk
    // itself.
    std::vector<engine::Ref<EffectYoYo_Blink>> blinks;
    engine().forEachActiveObject([&](engine::GameObject& object) {
        if (auto* blink = object.getComponent<EffectYoYo_Blink>()) blinks.emplace_back(blink);
        return false;
    });
    for (auto& blink : blinks)
        if (blink) blink->ResetEffect();
}

void BookTemplate_Manager::AnimationForEff() {
    if (effectAnimator) effectAnimator->SetTrigger("eff");
}
