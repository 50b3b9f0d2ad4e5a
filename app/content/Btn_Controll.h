#pragma once

#include <vector>

#include "app/content/AssetBundle_Manager.h"
#include "app/content/Data_Controll.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/ProgressBar.h"

// A book's button on a simpler download screen: its book index comes from its own name
// ("Book_3" is book index 2), and a dimming cover shows unless the book is downloaded.
class Btn_Controll : public engine::Component {
public:
    int btnIndex = 0;
    engine::Ref<engine::Button> dimBtn;
    engine::Ref<engine::ProgressBar> downLoadSlider;
    engine::Ref<Data_Controll> dataControll;
    engine::Ref<AssetBundle_Manager> assetBundle_Manager;
    std::vector<engine::Ref<engine::GameObject>> btnChild;

    void BtnClick();

protected:
    void awake() override;
    void start() override;
};
