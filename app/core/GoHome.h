#pragma once

#include "app/audio/AudioList.h"
#include "engine/core/Component.h"

// An older go-home control: a click, then the menu of an older book series through its
// loading scene. Those scenes are not among this app's, so no layout places it.
class GoHome : public engine::Component {
public:
    engine::Ref<AudioList> g_audioList;

    void BackBtnFn();

protected:
    void start() override;

private:
    engine::Task NextSceneCorutine(double seconds);
    void goNow();
    bool gone_ = false;
};
