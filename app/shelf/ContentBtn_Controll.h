#pragma once

#include "app/audio/AudioList.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class UpdateAssetBundle_Manager;

// The "3D" button of a downloaded book: a click, then the book's interactive content in the
// container scene. It sits on the item's camera button, so it is there when that is, and it
// takes no press while the shelf holds its buttons (the camera button's own state).
class ContentBtn_Controll : public engine::Component {
public:
    int slot = 0;
    engine::Ref<engine::Button> cameraButton;

    void ContentBtnClick();

protected:
    void start() override;

private:
    engine::Ref<AudioList> audioList_;
    UpdateAssetBundle_Manager* packs_ = nullptr;
};
