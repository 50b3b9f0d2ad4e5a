#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/audio/AudioList.h"
#include "app/audio/Sound.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/world/Animator.h"

class ObjCon;

// The manager of a book-template content scene, as far as its characters need it: their
// narration by the screen's sound names, the switch that lets the child tap them, the
// buttons' blink effects started again, and the scene's effect animation. It holds the
// characters: the first tells its part of the story at start; a tap on a character (while
// taps are taken) has it tell its part the first time, and change its clothes after; a tap
// while a story is told is answered with a soft knock. A spoken line shows its words as a
// caption for as long as it is heard.
class BookTemplate_Manager : public engine::Component {
public:
    bool isReadyToClick = false;
    std::vector<engine::Ref<ObjCon>> characters;
    // Sound-name key to the clip's name in the clip list.
    std::map<std::string, std::string> soundNames;
    engine::Ref<AudioList> audioList;
    // The effect animation: its trigger "eff" set on asking.
    engine::Ref<engine::Animator> effectAnimator;
    // What each narration says (by its sound-name key), and the caption that shows it.
    std::map<std::string, std::string> captions;
    engine::Ref<engine::Text> captionText;

    static constexpr const char* kBusyClip = "WaitSnd";
    static constexpr const char* kChangeClip = "ChangeSnd";

    // The sound that plays, or null when the key names no clip.
    std::shared_ptr<Sound> PlaySound(const std::string& key, float volume);
    void TweenEventActive();
    void AnimationForEff();

    // The manager on the object tagged "ObjectManager" that carries one.
    static BookTemplate_Manager* find(engine::Engine& engine);

protected:
    void start() override;
    void update() override;

private:
    void tapped(ObjCon& character);
    ObjCon* characterHit();
    void showCaption(const std::string& key, const std::shared_ptr<Sound>& sound);
    std::vector<engine::Ref<ObjCon>> told_;
    std::shared_ptr<Sound> spoken_;
};
