/*
 * Ties one button to one book: awake takes the book index from the object's own name and looks up
 * the tagged holders and the named children. Once that is done, start uses the index to read the
 * download flags and sets whether the dimming cover shows.
 */
#include "app/content/Btn_Controll.h"

#include "app/core/DataManager.h"
#include "engine/core/Engine.h"

void Btn_Controll::awake() {
    const std::string& name = gameObject().name();
    auto underscore = name.find('_');
    // "Book_3_x" gives "3_x" here and "3" after the next cut, hence index 2; a name without an
    // underscore leaves the text empty.
    std::string number = underscore == std::string::npos ? std::string() : name.substr(underscore + 1);
    number = number.substr(0, number.find('_'));
    btnIndex = DataManager::IntParseFast(number) - 1;
    if (auto* holder = engine().findWithTag("DATACONTROLL")) dataControll = holder->getComponent<Data_Controll>();
    if (auto* holder = engine().findWithTag("AssetBundle_Manager")) assetBundle_Manager = holder->getComponent<AssetBundle_Manager>();
    for (engine::GameObject* child : gameObject().children()) {
        if (child->name() == "Dim_Btn") {
            dimBtn = child->getComponent<engine::Button>();
            // Shown for now; start makes the final choice.
            child->setActive(true);
        } else if (child->name() == "DownLoad_Slider") {
            downLoadSlider = child->getComponent<engine::ProgressBar>();
            if (downLoadSlider) downLoadSlider->setValue(0);
            child->setActive(false);
        }
    }
}

// An index outside bookDownLoad, or no Data_Controll, logs a warning and leaves the book counted
// as not downloaded, so the cover stays on.
void Btn_Controll::start() {
    bool downloaded = false;
    if (dataControll && btnIndex >= 0 && static_cast<std::size_t>(btnIndex) < dataControll->bookDownLoad.size())
        downloaded = dataControll->bookDownLoad[static_cast<std::size_t>(btnIndex)];
    else engine().log().warning("'" + gameObject().name() + "': no download data for book index " + std::to_string(btnIndex));
    if (dimBtn) dimBtn->gameObject().setActive(!downloaded);
}

void Btn_Controll::BtnClick() {
    if (dimBtn) dimBtn->interactable = false;
}
