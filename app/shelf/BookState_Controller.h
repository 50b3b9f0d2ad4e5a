#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content/BookItemState.h"
#include "app/content/ShelfHooks.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/NativeDialog.h"
#include "engine/ui/Button.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Text.h"

class AssetBundle_Manager;

// One book on the shelf: its cover with the download, camera and delete buttons, its bar
// and its dimming layers. It shows one of six states, which the shelf and the pack
// managers set, and turns its buttons into requests after the touch sound. An item whose
// names give no book slot (0 to 9) says so and refuses every action, so that it can never
// download or delete another book.
class BookState_Controller : public engine::Component, public BookItemHooks {
public:
    std::shared_ptr<engine::NativeDialog> dialog;
    engine::Ref<engine::GameObject> book_Front;
    // The "DownLoadText" label (named so beside the hooks' accessor of the same meaning).
    engine::Ref<engine::Text> downloadTextLabel;
    engine::Ref<engine::GameObject> book;
    engine::Ref<engine::GameObject> dim;
    engine::Ref<engine::GameObject> lockDim;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::ProgressBar> downLoadBar;
    engine::Ref<engine::GameObject> conditionParent;
    std::vector<engine::Ref<engine::GameObject>> condition;
    engine::Ref<engine::Button> download_Button;
    engine::Ref<engine::GameObject> x_Button;
    engine::Ref<engine::Button> camera_Btn;
    engine::Ref<engine::GameObject> item_dupge;
    bool isInit = false;
    int currentIndex = -1;
    AssetBundle_Manager* assetBundle_Manager = nullptr;
    std::optional<BookItemState> currentBookState;
    ShelfHooks* objectManager = nullptr;
    std::array<std::string, 3> colorTable{"#00A0E9FF", "#00A0E9FF", "#00A0E9FF"};

    // BookItemHooks
    void SetBookState(BookItemState state) override;
    BookItemState GetBookState() const override { return currentBookState.value_or(BookItemState::NoDownLoad); }
    engine::ProgressBar* DownLoadBar() const override { return downLoadBar.get(); }
    engine::Text* downloadText() const override { return downloadTextLabel.get(); }
    void ActiveBlink() override;
    engine::GameObject* MainDupge() const override;

    void DimBtnClick();
    void DownLoadBtnClick();
    void ReDownLoadBtnClick();
    void DeleteBtnClidk();
    // Plays the touch sound; the action runs when the whole clip has played.
    void TouchSndFn(std::function<void()> CallFn1);
    // "#RRGGBBAA" (or "0x...", or bare) to a colour; anything else is white, and said.
    static engine::Color ParseHexColor(const std::string& hexstring, engine::Log* log = nullptr);
    // Calls back once the set-up has bound the item's parts.
    void InitDelay(std::function<void()> callBack);

    // The slot its names give (item + 4 x page), or nothing when they give none in 0..9.
    static std::optional<int> slotFromNames(const std::string& itemName, const std::string& pageName);

protected:
    void awake() override;
    void start() override;

private:
    void bindParts();
    void applyLook(BookItemState state);
    void showMarker(int marker);
    void setBarColour(int entry);
    void DeleteComplete();
    void finishDeleteComplete();
    // True when the item may act: it has a slot and the shelf is not moving a page.
    bool mayAct();
    // While a pack request runs the shelf is covered, the item's buttons and the swipe rest.
    void holdShelf(bool held);
    void requestPack(bool isCameraClick);
};
