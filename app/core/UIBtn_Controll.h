#pragma once

#include <string>

#include "app/audio/AudioList.h"
#include "app/audio/Audio_Controller.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

// The back and home buttons of the AR and content scenes. Each press clicks, waits the
// click's length, then moves on; a pressed button takes no touches until its scene goes.
class UIBtn_Controll : public engine::Component {
public:
    std::string btnSound;
    engine::Ref<AudioList> audioList;
    engine::Ref<Audio_Controller> audioCon;

    void BackBtnClickFn(engine::Button& button);
    void HomeBtnClickFn(engine::Button& button);
    void BackSceneFindFn(const std::string& sceneName);

protected:
    void start() override;
    void onDestroy() override;

private:
    engine::Task InitSoundPlay();
    void pressThen(engine::Button& button, std::function<void(engine::Button&)> action);
};
