#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/RawImage.h"

// Holds the screen still while the app moves to another scene, so that the move reads as
// one motion: the last frame of the screen that is left stays over everything (under the
// popups) until the next scene is in place, then fades into it. A load that takes longer
// than a moment fades it into the loading scene instead, whose progress is then seen.
// Without a drawing of the screen there is no picture, and nothing is held.
class ScreenHold : public engine::Component {
public:
    // How long the picture may stay before the loading scene is shown, and its fade.
    static constexpr double kPatience = 0.5;
    static constexpr double kFade = 0.3;

    engine::Ref<engine::RawImage> picture;

    // Takes the next frame drawn and holds it until a scene other than the one shown now
    // and than `loadingScene` is in place, or for the patience at most.
    void hold(const std::string& loadingScene);
    bool holding() const { return state_ != State::Idle; }

protected:
    void start() override;
    void update() override;

private:
    enum class State { Idle, Waiting, Shown, Fading };
    void show(bool shown, float alpha);

    std::shared_ptr<engine::Texture> frame_ = std::make_shared<engine::Texture>();
    State state_ = State::Idle;
    std::uint64_t askedAt_ = 0;
    std::string from_;
    std::string loading_;
    double since_ = 0;
};
