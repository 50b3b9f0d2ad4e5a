/*
 * Drives one shelf item. Awake finds the item's parts by name and works out its book slot, start
 * finds the pack manager and the shelf, and from then on a state change picks a row of a fixed
 * table and applies it to the parts. Presses take the other path: they check that the item may
 * act, cover the shelf, play the touch sound and then pass the slot to the pack manager or the
 * shelf. Callbacks that run later hold a weak reference to the item and do nothing once it is
 * gone.
 */
#include "app/shelf/BookState_Controller.h"

#include <nlohmann/json.hpp>

#include "app/audio/SoundDelayCall.h"
#include "app/content/AssetBundle_Manager.h"
#include "app/core/DataManager.h"
#include "app/audio/ShelfSounds.h"
#include "app/ui/EffectYoYo_Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/PlatformKind.h"
#include "engine/tween/TweenManager.h"

namespace {

const char* kConfirm = "5개의 컨텐츠를 다운 받으시겠습니까?";

// How a state looks: for each part, whether it is shown, hidden or left alone, and the
// bar's value and colour, the marker and the buttons' interactable flags when set.
enum class Vis { Keep, Show, Hide };
// An empty optional leaves its part as it was. The marker is an index into the children of
// "Condition", the colour an index into colorTable.
struct Look {
    Vis lock, dim;
    std::optional<float> bar;
    Vis xButton;
    std::optional<bool> xActive;
    int marker;  // -1: left alone
    Vis download;
    std::optional<bool> downloadActive;
    std::optional<int> colour;
    Vis camera;
    std::optional<bool> cameraActive;
};

// The six states' table. DeleteComplete's row is what is set at once; the rest of its
// look comes at the end of its animation.
const Look* lookOf(BookItemState state) {
    static const Look noDownLoad{Vis::Hide, Vis::Show, 0.0f, Vis::Hide, {}, 0, Vis::Show, true, 0, Vis::Hide, false};
    static const Look downLoad{Vis::Hide, Vis::Hide, 1.0f, Vis::Hide, {}, 1, Vis::Show, true, 1, Vis::Show, true};
    static const Look disable{Vis::Show, Vis::Show, 0.0f, Vis::Hide, {}, 0, Vis::Hide, false, 0, Vis::Hide, false};
    static const Look remove{Vis::Hide, Vis::Hide, 1.0f, Vis::Show, true, 2, Vis::Hide, false, 2, Vis::Hide, false};
    // This row mostly keeps what is there, so the lock, dim, bar and X button look as the previous
    // state left them.
    static const Look guard{Vis::Keep, Vis::Keep, {}, Vis::Keep, {}, 2, Vis::Hide, false, {}, Vis::Keep, {}};
    // The bar is left out because the animation runs it down from 1 to 0.
    static const Look complete{Vis::Hide, Vis::Show, {}, Vis::Keep, {}, -1, Vis::Keep, {}, {}, Vis::Keep, {}};
    switch (state) {
        case BookItemState::NoDownLoad: return &noDownLoad;
        case BookItemState::DownLoad: return &downLoad;
        case BookItemState::Disable: return &disable;
        case BookItemState::Delete: return &remove;
        case BookItemState::DeleteGuard: return &guard;
        case BookItemState::DeleteComplete: return &complete;
    }
    // Reached only by a number cast to the enum that matches none of its values; SetBookState then
    // leaves the parts alone.
    return nullptr;
}

void setShown(engine::GameObject* part, Vis vis) {
    if (part && vis != Vis::Keep) part->setActive(vis == Vis::Show);
}

void setInteractable(engine::Button* button, std::optional<bool> active) {
    if (button && active) button->interactable = *active;
}

// The number after the underscore of "Word_N", digit by digit, or nothing when it is not
// plain digits.
std::optional<unsigned> numberAfterUnderscore(const std::string& name) {
    // Counts from the first underscore: "Item_12" gives 12, while "Item_" and "Item_1_2" give
    // nothing, the latter because its second underscore is no digit.
    auto underscore = name.find('_');
    if (underscore == std::string::npos || underscore + 1 >= name.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = underscore + 1; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10u + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<int> BookState_Controller::slotFromNames(const std::string& itemName, const std::string& pageName) {
    auto item = numberAfterUnderscore(itemName);
    auto page = numberAfterUnderscore(pageName);
    // Both numbers are limited before the sum, which therefore stays at 45 or less.
    if (!item || !page || *item > 9 || *page > 9) return std::nullopt;
    // Item_1 on Page_2 gives 1 + 4 x 2 = 9, the last slot; Item_2 on Page_2 gives 10 and is
    // refused. Different names can share a slot: Item_4 on Page_0 and Item_0 on Page_1 both give
    // 4.
    unsigned slot = *item + 4u * *page;
    if (slot > 9) return std::nullopt;
    return static_cast<int>(slot);
}

void BookState_Controller::awake() {
    bindParts();
    engine::GameObject* page = gameObject().parent();
    auto slot = slotFromNames(gameObject().name(), page ? page->name() : std::string());
    if (!slot) {
        engine().log().error("book item '" + gameObject().name() + "' on '" + (page ? page->name() : std::string("no page")) +
                             "' names no book slot 0 to 9; it takes no action");
    }
    // The -1 is what mayAct tests to refuse a press.
    currentIndex = slot.value_or(-1);
    // Set even when no slot was found, because InitDelay waits only for the parts to be bound.
    isInit = true;
}

void BookState_Controller::bindParts() {
    for (engine::GameObject* child : gameObject().children())
        if (child->name() == "Book_Front") book_Front = child;
    // Without the front every part stays null, which is why the code below tests each part before
    // using it.
    if (!book_Front) return;
    for (engine::GameObject* part : book_Front->children()) {
        const std::string& name = part->name();
        if (name == "DownLoadText") downloadTextLabel = part->getComponent<engine::Text>();
        else if (name == "Book") book = part;
        else if (name == "Dim") dim = part;
        else if (name == "Lock") lockDim = part;
        else if (name == "Title") title = part->getComponent<engine::Text>();
        else if (name == "DownLoadBar") {
            downLoadBar = part->getComponent<engine::ProgressBar>();
            if (downLoadBar) downLoadBar->setValue(0);
        } else if (name == "Condition") {
            conditionParent = part;
            // The order of the children matters: the state table picks markers by this index, so
            // marker 1 is the second child.
            for (engine::GameObject* marker : part->children()) condition.emplace_back(marker);
        } else if (name == "X_Button") {
            x_Button = part;
            part->setActive(false);
        } else if (name == "DownLoad_Button") {
            download_Button = part->getComponent<engine::Button>();
        } else if (name == "Camera_Btn") {
            camera_Btn = part->getComponent<engine::Button>();
            part->setActive(false);
        } else if (name == "Item_Dupge") {
            item_dupge = part;
            part->setActive(false);
        }
    }
}

// The shelf is found by its interface, whatever component implements it; if several do, the last
// one is kept. Either pointer stays null when its tag is not found.
void BookState_Controller::start() {
    if (auto* holder = engine().findWithTag("AssetBundle_Manager")) assetBundle_Manager = holder->getComponent<AssetBundle_Manager>();
    if (auto* holder = engine().findWithTag("ObjectManager"))
        for (const auto& component : holder->components())
            if (auto* shelf = dynamic_cast<ShelfHooks*>(component.get())) objectManager = shelf;
    if (auto* cover = MainDupge()) cover->setActive(true);
}

engine::GameObject* BookState_Controller::MainDupge() const { return objectManager ? objectManager->dupge() : nullptr; }

void BookState_Controller::SetBookState(BookItemState state) {
    // A running DeleteComplete animation stops here, and its end step never runs.
    if (downLoadBar) engine().tweens().cancel(downLoadBar->gameObject());
    // Stored before the table lookup, so GetBookState reports even a value that has no row.
    currentBookState = state;
    engine().trace().emit("item_state", {{"slot", currentIndex}, {"state", bookItemStateName(state)}});
    if (!lookOf(state)) return;
    if (downloadTextLabel) downloadTextLabel->gameObject().setActive(false);
    if (item_dupge && state != BookItemState::DeleteComplete) item_dupge->setActive(false);
    applyLook(state);
    // Comes after the row is applied, because without a bar the end look is set at once and must
    // not be overwritten by the row.
    if (state == BookItemState::DeleteComplete) DeleteComplete();
}

// The state must have a row, since the pointer is used unchecked; SetBookState tests that first.
void BookState_Controller::applyLook(BookItemState state) {
    const Look& look = *lookOf(state);
    setShown(lockDim.get(), look.lock);
    setShown(dim.get(), look.dim);
    if (downLoadBar && look.bar) downLoadBar->setValue(*look.bar);
    setShown(x_Button.get(), look.xButton);
    if (x_Button) setInteractable(x_Button->getComponent<engine::Button>(), look.xActive);
    if (look.marker >= 0) showMarker(look.marker);
    setShown(download_Button ? &download_Button->gameObject() : nullptr, look.download);
    setInteractable(download_Button.get(), look.downloadActive);
    if (look.colour) setBarColour(*look.colour);
    setShown(camera_Btn ? &camera_Btn->gameObject() : nullptr, look.camera);
    setInteractable(camera_Btn.get(), look.cameraActive);
}

// Shows one marker and hides the others; an index past the last marker hides them all.
void BookState_Controller::showMarker(int marker) {
    for (std::size_t i = 0; i < condition.size(); ++i)
        if (condition[i]) condition[i]->setActive(static_cast<int>(i) == marker);
}

// The entry must be 0 to 2, as the array access is not range checked.
void BookState_Controller::setBarColour(int entry) {
    if (downLoadBar) downLoadBar->fillColor = ParseHexColor(colorTable[static_cast<std::size_t>(entry)], &engine().log());
}

void BookState_Controller::DeleteComplete() {
    ShelfSounds::play(engine(), "gage_Down");
    if (!downLoadBar) return finishDeleteComplete();
    engine::Ref<BookState_Controller> self(this);
    engine::Ref<engine::ProgressBar> bar = downLoadBar;
    engine()
        .tweens()
        .value(downLoadBar->gameObject(), 1, 0, 0.2f,
               [bar](float value) {
                   if (bar) bar->setValue(value);
               })
        .setEase(engine::Ease::InQuad)
        .setOnComplete([self] {
            if (self) self->finishDeleteComplete();
        });
}

// Sets the final look of a deleted book: no X, download or camera button, and marker 2, the same
// one delete mode shows.
void BookState_Controller::finishDeleteComplete() {
    if (x_Button) x_Button->setActive(false);
    if (item_dupge) item_dupge->setActive(false);
    showMarker(2);
    if (download_Button) {
        download_Button->gameObject().setActive(false);
        download_Button->interactable = false;
    }
    setBarColour(0);
    if (camera_Btn) {
        camera_Btn->gameObject().setActive(false);
        camera_Btn->interactable = false;
    }
}

void BookState_Controller::ActiveBlink() {
    // A hidden camera button is not blinked, so states that hide it make this call do nothing.
    if (!camera_Btn || !camera_Btn->gameObject().activeSelf()) return;
    if (auto* blink = camera_Btn->gameObject().getComponent<EffectYoYo_Camera>()) blink->ResetEffect(false, 3);
}

engine::Color BookState_Controller::ParseHexColor(const std::string& hexstring, engine::Log* log) {
    std::string digits = hexstring;
    // The prefixes are removed one after the other, so "#0x" followed by eight digits is accepted
    // too.
    if (digits.rfind('#', 0) == 0) digits.erase(0, 1);
    if (digits.rfind("0x", 0) == 0) digits.erase(0, 2);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Exactly eight valid digits are required here, which lets the channel step below index pairs
    // 0 to 3 without further checks.
    bool ok = digits.size() == 8;
    for (char c : digits) ok = ok && hex(c) >= 0;
    if (!ok) {
        if (log) log->error("colour '" + engine::excerpt(hexstring, 60) + "' is not 8 hex digits RRGGBBAA; white is used");
        return engine::Color::white();
    }
    // Two digits make one channel: in "#00A0E9FF" channel 1 is "A0", 10 x 16 + 0 = 160, and 160 /
    // 255 is about 0.63.
    auto channel = [&](int i) {
        return static_cast<float>(hex(digits[static_cast<std::size_t>(2 * i)]) * 16 + hex(digits[static_cast<std::size_t>(2 * i + 1)])) /
               255.0f;
    };
    return {channel(0), channel(1), channel(2), channel(3)};
}

void BookState_Controller::TouchSndFn(std::function<void()> CallFn1) {
    SoundDelayCall::press(*this, ShelfSounds::clip(engine(), "touch"), std::move(CallFn1));
}

void BookState_Controller::InitDelay(std::function<void()> callBack) {
    engine::Ref<BookState_Controller> self(this);
    // Item and callback are passed as parameters, not captured: the coroutine keeps its own copies
    // of parameters, while captures would die with the temporary lambda at the end of this
    // statement. If the item is destroyed during the wait, the callback is not run.
    startTask([](engine::Ref<BookState_Controller> item, std::function<void()> done) -> engine::Task {
        while (item && !item->isInit) co_await engine::endOfFrame();
        if (item && done) done();
    }(self, std::move(callBack)));
}

bool BookState_Controller::mayAct() {
    if (currentIndex < 0) {
        engine().log().warning("book item '" + gameObject().name() + "' has no book slot; the press is refused");
        return false;
    }
    // With no shelf found, nothing counts as moving and the press is allowed.
    return !(objectManager && objectManager->IsMove());
}

void BookState_Controller::DimBtnClick() {
    // Does not use mayAct, so an item without a slot still answers with the sound.
    if (objectManager && objectManager->IsMove()) return;
    ShelfSounds::play(engine(), "fail");
}

// Sets or releases everything in one call, so a hold must be matched by a later call with false,
// or the cover stays up and the swipe stays off.
void BookState_Controller::holdShelf(bool held) {
    if (auto* cover = MainDupge()) cover->setActive(held);
    if (download_Button) download_Button->interactable = !held;
    if (camera_Btn) camera_Btn->interactable = !held;
    if (objectManager) {
        objectManager->SetIsSwipe(!held);
        objectManager->SetIsDownLoading(held);
    }
}

// Passes the slot counted from 0, along with the item itself as the hooks to report to. The bar
// and the label may be null.
void BookState_Controller::requestPack(bool isCameraClick) {
    if (assetBundle_Manager)
        assetBundle_Manager->AssetBundle_Content_Checking(currentIndex, downLoadBar.get(), downloadTextLabel.get(), this, isCameraClick);
    else engine().log().error("book item: no pack manager to ask");
}

void BookState_Controller::DownLoadBtnClick() {
    if (!mayAct()) return;
    // The hold starts before the touch sound, so the item's buttons are already off while the clip
    // plays and a second press cannot start another request.
    holdShelf(true);
    engine::Ref<BookState_Controller> self(this);
    TouchSndFn([self] {
        if (!self) return;
        // Only a device asks for confirmation; elsewhere the request goes out directly.
        if (!engine::isDevice(self->engine().platform())) return self->requestPack(false);
        self->dialog = self->engine().dialogs().create(DataManager::APP_NAME, kConfirm);
        self->dialog->addButton("확인", [self] {
            if (self) self->requestPack(false);
        });
        self->dialog->addButton("취소", [self] {
            if (self) self->holdShelf(false);
        });
        // Closing the dialog without choosing must release the hold just as cancelling does, or
        // the shelf would stay covered. Confirming keeps the hold while the request runs.
        self->dialog->setDismissAction([self] {
            if (self) self->holdShelf(false);
        });
        self->dialog->show();
    });
}

// Skips the confirmation on every platform and marks the request as coming from the camera button.
void BookState_Controller::ReDownLoadBtnClick() {
    if (!mayAct()) return;
    holdShelf(true);
    engine::Ref<BookState_Controller> self(this);
    TouchSndFn([self] {
        if (self) self->requestPack(true);
    });
}

// Holds less than a download does: the cover goes up and the X button and swipe are turned off,
// but the shelf is not marked as downloading.
void BookState_Controller::DeleteBtnClidk() {
    if (!mayAct()) return;
    if (auto* cover = MainDupge()) cover->setActive(true);
    if (x_Button)
        if (auto* button = x_Button->getComponent<engine::Button>()) button->interactable = false;
    if (objectManager) objectManager->SetIsSwipe(false);
    engine::Ref<BookState_Controller> self(this);
    TouchSndFn([self] {
        // Delete_Book gets the number counted from 1, so slot 3 is passed as book 4, unlike
        // requestPack, which passes the slot itself.
        if (self && self->objectManager) self->objectManager->Delete_Book(self->currentIndex + 1);
    });
}
