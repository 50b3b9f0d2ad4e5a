/*
 * Runs the shelf screen: its row of pages, the books' states, the trash and camera buttons, the
 * popups and the sample picture. awake gathers pages, items and toggles and leaves it to
 * InitSoundPlay to open the shelf once the sound list is there. Page buttons and swipes both end
 * in SetCurrentPage, whose tween finishes in finishPageMove. isMove, isDownLoading, the cover and
 * the swipe flag kept in Swipe_Controll hold back input while something runs, so a path that sets
 * one of them needs a matching release.
 */
#include "app/shelf/qel_Main_ObjectManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/audio/AudioManager.h"
#include "app/audio/Audio_Controller.h"
#include "app/audio/SoundDelayCall.h"
#include "app/content/AssetBundle_Manager.h"
#include "app/content/BookFolder.h"
#include "app/content/UpdateAssetBundle_Manager.h"
#include "app/ar/qel_AR_ObjectManager.h"
#include "app/core/DataManager.h"
#include "app/core/PrefsValues.h"
#include "app/shelf/BookState_Controller.h"
#include "app/shelf/SamplePicture.h"
#include "app/shelf/ShelfGeometry.h"
#include "app/audio/ShelfSounds.h"
#include "app/shelf/Swipe_Controll.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Screen.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PrefsStore.h"
#include "engine/storage/Resources.h"
#include "engine/tween/TweenManager.h"

namespace {
constexpr const char* kPageBtnCall = "PageBtnCall";
constexpr const char* kInitSoundPlay = "InitSoundPlay";
constexpr const char* kSaveTask = "TakeScreenshotAndSave";
// Korean notices for the user: the picture was saved, the picture was not saved properly, get a
// book first, and the content could not be deleted, check the storage space.
constexpr const char* kSaved = "이미지가 저장되었습니다.";
constexpr const char* kNotSaved = "이미지가 정상적으로 저장되지 않았습니다.";
constexpr const char* kNoBook = "책을 먼저 담아 주세요.";
constexpr const char* kNotDeleted = "콘텐츠를 삭제하지 못하였습니다.\n저장 공간을 확인하여 주십시요.";

// A null reference is skipped, so a scene may leave out a popup or the cover.
void setShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->setActive(shown);
}
}  // namespace

qel_Main_ObjectManager::qel_Main_ObjectManager() : soundNameDic(ShelfSounds::table()) {}

qel_Main_ObjectManager::~qel_Main_ObjectManager() = default;

// --- creation and start ---

void qel_Main_ObjectManager::awake() {
    // What a process killed while it replaced or deleted a book left aside.
    BookFolder::settleTrash(engine());
    // The camera holds back a page only on the way back from its content: back on the shelf,
    // the child chooses afresh, and the same page held up again opens.
    DataManager::openedPage.clear();
    // The order of the calls from here on matters: takeFirstStates walks the item list that
    // collectPages fills, switchOnToggle needs the collected toggles, and SetCurrentPage needs
    // pageList and pageWidth.
    bindManagers();
    setCover(true);
    itemParent_RT = itemParent;
    setShown(helpPopup, false);
    setShown(firstHelpPopup, false);
    setShown(notice_Popup, false);
    showStartPopups();
    collectPages();
    takeFirstStates();
    collectToggles();
    switchOnToggle(currentPageNum);
    TrashButton_OnOff(true);
    engine().screen().setSleepTimeout(engine::SleepTimeout::NeverSleep);
    SetCurrentPage(currentPageNum, "CENTER");
    startTask(kInitSoundPlay, InitSoundPlay());
}

void qel_Main_ObjectManager::start() { samplePicture().prepare(); }

void qel_Main_ObjectManager::bindManagers() {
    if (auto* holder = engine().findWithTag("ObjectManager")) audioCon = holder->getComponent<Audio_Controller>();
    if (auto* holder = engine().findWithTag("AssetBundle_Manager")) {
        assetBundle_Manager = holder->getComponent<AssetBundle_Manager>();
        update_assetBundle_Manager = holder->getComponent<UpdateAssetBundle_Manager>();
    }
}

void qel_Main_ObjectManager::showStartPopups() {
    DataManager* manager = DataManager::current.get();
    if (!manager) return setShown(ar_Popup, false);
    // Close_AR_Popup stores true when Left_Btn is pressed. Without that the AR popup comes up and
    // the notice is left alone; with it the notice stays hidden and is marked as seen.
    if (!manager->LoadIsArPopup_PP()) return setShown(ar_Popup, true);
    setShown(ar_Popup, false);
    bool noticeSeen = manager->LoadIsNoticePopup_PP();
    setShown(notice_Popup, false);
    if (!noticeSeen) manager->SaveIsNoticePopup_PP(true);
}

void qel_Main_ObjectManager::collectPages() {
    if (!itemParent) return;
    for (engine::GameObject* page : itemParent->children()) {
        pageList.emplace_back(page);
        for (engine::GameObject* child : page->children()) {
            if (auto* item = child->getComponent<BookState_Controller>()) itemBookState_ControllerList.push_back(item);
            // pageX has one entry for each child of a page, with or without a
            // BookState_Controller, and k is the index about to be added: 0 gives 0, 1 gives -(626
            // + 40) = -666, 2 gives -1332.
            float k = static_cast<float>(pageX.size());
            pageX.push_back(-(k * ShelfGeometry::kPageWidth + k * ShelfGeometry::kPageGap));
        }
    }
    maxPageNum = static_cast<int>(pageList.size());
    // The second entry lies one page and one gap from the first, so its size, 666, is the length
    // of a page move.
    if (pageX.size() > 1) pageWidth = std::abs(pageX[1]);
    else engine().log().warning("shelf: fewer than two items on the pages; a page move stays " + std::to_string(pageWidth));
}

void qel_Main_ObjectManager::takeFirstStates() {
    // Without a DataManager itemStateList stays empty, and the loop in InitSoundPlay then leaves
    // the items as they are.
    if (!DataManager::current) return;
    for (std::size_t i = 0; i < itemBookState_ControllerList.size(); ++i) itemStateList.push_back(firstStateOf(i));
}

void qel_Main_ObjectManager::collectToggles() {
    if (!naviParent) return;
    for (engine::GameObject* child : naviParent->children())
        if (auto* toggle = child->getComponent<engine::Toggle>()) naviToggleList.emplace_back(toggle);
}

void qel_Main_ObjectManager::switchOnToggle(int page) {
    // A page without a toggle is passed over, so there may be fewer toggles than pages.
    if (page >= 0 && static_cast<std::size_t>(page) < naviToggleList.size() && naviToggleList[static_cast<std::size_t>(page)])
        naviToggleList[static_cast<std::size_t>(page)]->setIsOn(true);
}

// Opens the shelf. While there is a controller that has no list yet, it looks again at the end of
// each frame; without a controller it goes straight on. PageBtnClick and SwipeControll turn input
// away until the swipe flag is set further down.
engine::Task qel_Main_ObjectManager::InitSoundPlay() {
    while (audioCon && !audioList) {
        co_await engine::endOfFrame();
        audioList = audioCon->Audio_List();
    }
    co_await engine::endOfFrame();
    if (audioCon) {
        // The names are handed over before the music is asked for, because sounds are requested by
        // key and the controller's table holds the clip name.
        audioCon->SetSoundNameDic(soundNameDic);
        audioCon->BgmSndStop();
        // Without its music the shelf still has to open: a missing clip is said, not fatal.
        try {
            audioCon->SetBGMSndItem(ShelfSounds::play(engine(), "bgm", true));
        } catch (const std::exception& e) {
            engine().log().warning(std::string("shelf music: ") + e.what());
        }
    }
    for (std::size_t i = 0; i < itemBookState_ControllerList.size() && i < itemStateList.size(); ++i)
        itemBookState_ControllerList[i]->SetBookState(itemStateList[i]);
    setCover(false);
    SetIsSwipe(true);
    if (!LoadIsFirstHelpPopup_PP()) {
        showHelpPicture(1);
        setShown(firstHelpPopup, true);
        if (fistHelpCloseBtn) fistHelpCloseBtn->interactable = true;
        // Stored when the help is shown and not when it is closed, so it does not come again if
        // the app is killed with the popup open.
        SaveIsFirstHelpPopup_PP(true);
        engine().prefs().save();
    }
}

// Ends the opening, page and click tasks. cancelAll is not limited to the page slide: it also
// takes the camera zoom and whatever else the tween manager is running.
void qel_Main_ObjectManager::onDestroy() {
    stopTask(kPageBtnCall);
    stopTask(SoundDelayCall::kTaskName);
    stopTask(kInitSoundPlay);
    engine().tweens().cancelAll();
}

// --- the shelf's hooks ---

bool qel_Main_ObjectManager::IsSwipe() const { return swipe_Controll && swipe_Controll->IsDrag(); }

// The flag lives in Swipe_Controll alone; without that component IsSwipe answers false and neither
// a button nor a swipe moves a page.
void qel_Main_ObjectManager::SetIsSwipe(bool allowed) {
    if (swipe_Controll) swipe_Controll->SetIsDrag(allowed);
}

std::vector<BookItemHooks*> qel_Main_ObjectManager::ItemBookState_ControllerList() const {
    return {itemBookState_ControllerList.begin(), itemBookState_ControllerList.end()};
}

void qel_Main_ObjectManager::setCover(bool shown) { setShown(dupgeObject, shown); }

// --- pages ---

void qel_Main_ObjectManager::PageBtnClick(const std::string& _dir) {
    TouchSndFn();
    if (isMove || !IsSwipe()) return;
    // Set before the task starts, so a second press during the frame that PageBtnCall waits is
    // refused. finishPageMove releases both isMove and the cover.
    isMove = true;
    setCover(true);
    stopTask(kPageBtnCall);
    startTask(kPageBtnCall, PageBtnCall(_dir));
}

// _dir is taken by value, because the coroutine goes on after the caller has returned and a
// reference could outlive its string.
engine::Task qel_Main_ObjectManager::PageBtnCall(std::string _dir) {
    co_await engine::nextFrame();
    // The pages form a ring: with three of them, LEFT from 0 goes to 2 and RIGHT from 2 goes to 0.
    if (_dir == "LEFT") currentPageNum = currentPageNum == 0 ? maxPageNum - 1 : currentPageNum - 1;
    else if (_dir == "RIGHT") currentPageNum = currentPageNum >= maxPageNum - 1 ? 0 : currentPageNum + 1;
    playDrag();
    SetCurrentPage(currentPageNum, _dir);
}

void qel_Main_ObjectManager::SwipeControll(SwipeState _state) {
    // A swipe while the shelf is busy (a request, a deletion, a page move) or behind an open
    // popup moves nothing and leaves the cover as it is.
    if (isMove || !IsSwipe() || popupShowing()) return;
    std::string direction;
    // A finger moving left pulls the next page in, which is what the RIGHT button does, so the
    // direction passed on is the opposite of the swipe's.
    if (_state == SwipeState::Left) {
        currentPageNum = currentPageNum >= maxPageNum - 1 ? 0 : currentPageNum + 1;
        direction = "RIGHT";
    } else if (_state == SwipeState::Right) {
        currentPageNum = currentPageNum == 0 ? maxPageNum - 1 : currentPageNum - 1;
        direction = "LEFT";
    } else {
        // Vertical swipes leave before isMove and the cover are set, since no page move would
        // follow to release them.
        return;
    }
    isMove = true;
    setCover(true);
    SetCurrentPage(currentPageNum, direction);
    playDrag();
}

bool qel_Main_ObjectManager::popupShowing() const {
    // The loop runs over addresses, so no reference is copied. A popup that is active under an
    // inactive parent does not count as showing.
    for (const auto* popup : {&ar_Popup, &notice_Popup, &helpPopup, &firstHelpPopup})
        if (*popup && (*popup)->activeInHierarchy()) return true;
    return false;
}

void qel_Main_ObjectManager::playDrag() {
    // The last effect is stopped before the new one starts, and the new one is handed to the
    // controller so that the next drag can stop it in turn.
    if (audioCon) audioCon->FxSndStop();
    auto sound = ShelfSounds::play(engine(), "drag");
    if (audioCon) audioCon->SetFxSndItem(sound);
}

void qel_Main_ObjectManager::SetCurrentPage(int _num, const std::string& _dir) {
    engine().log().info("SetCurrentPage " + std::to_string(_num) + " " + _dir);
    if (!itemParent_RT) return;
    float x = itemParent_RT->transform().localPosition().x;
    // LEFT slides the row to the right and RIGHT to the left: from x 0 with a pageWidth of 666 the
    // target is 666 or -666. Any other word, such as CENTER, goes to 0.
    float target = _dir == "LEFT" ? x + pageWidth : _dir == "RIGHT" ? x - pageWidth : 0;
    // A move to the centre slides nothing, so the ring can be in order from its first frame.
    if (_dir != "LEFT" && _dir != "RIGHT") arrangeRing();
    // A move that starts while another slides (the first centring, for one) takes its
    // place: the earlier one's end would put the ring in order under the new move.
    engine().tweens().cancel(pageTween_);
    // The callback checks this reference, as the tween might finish after the shelf has gone.
    engine::Ref<qel_Main_ObjectManager> self(this);
    pageTween_ = engine()
                     .tweens()
                     .moveRectX(*itemParent_RT, target, kPageMoveSeconds)
                     .setEase(engine::Ease::OutCubic)
                     .setOnComplete([self] {
                         if (self) self->finishPageMove();
                     })
                     .id();
}

void qel_Main_ObjectManager::finishPageMove() {
    // The siblings are put in order for the new page and the row returns to x 0 in the same call,
    // so the slides do not add up over many moves.
    arrangeRing();
    ItemParentReset();
    // Released only after the row is back in place; a move starting earlier would take its target
    // from the shifted x.
    isMove = false;
    setCover(false);
    switchOnToggle(currentPageNum);
    engine().trace().emit("page", {{"num", currentPageNum}});
}

void qel_Main_ObjectManager::arrangeRing() {
    // The sibling order for each page is looked up, not computed, so a shelf with more pages needs
    // more rows in pageBindIndexDic.
    auto row = pageBindIndexDic.find(currentPageNum);
    if (row == pageBindIndexDic.end()) {
        engine().log().warning("shelf: no sibling order for page " + std::to_string(currentPageNum));
        return;
    }
    // Sending each listed page to the end in turn leaves the siblings in the row's order: a row of
    // 2, 0, 1 ends as 2, 0, 1. Indexes outside pageList are passed over; a negative one becomes a
    // huge size_t and fails the same test.
    for (std::size_t i = 0; i < row->second.size() && i < pageList.size(); ++i) {
        auto index = static_cast<std::size_t>(row->second[i]);
        if (index < pageList.size() && pageList[index]) pageList[index]->setAsLastSibling();
    }
}

void qel_Main_ObjectManager::ItemParentReset() {
    if (itemParent_RT) itemParent_RT->transform().setLocalPosition({0, ShelfGeometry::kPagesY, 0});
}

// --- the information line and the trash button ---

void qel_Main_ObjectManager::showInfo(const std::string& text) {
    // The same text is not set or traced twice, so an info_text event marks a real change.
    if (!infoText || infoText->text == text) return;
    infoText->text = text;
    engine().trace().emit("info_text", {{"text", text}});
}

void qel_Main_ObjectManager::TrashButton_OnOff(bool _bool) {
    if (trash_Button_On) trash_Button_On->gameObject().setActive(_bool);
    // The off button follows what the on button really shows and not _bool, so with both present
    // one of them is seen. Without an on button the off button is shown.
    bool onShown = trash_Button_On && trash_Button_On->gameObject().activeSelf();
    if (trash_Button_Off) trash_Button_Off->gameObject().setActive(!onShown);
    showInfo(infoMsg[_bool ? 0 : 1]);
}

void qel_Main_ObjectManager::Updating_InfoMsg(bool _bool) { showInfo(infoMsg[_bool ? 2 : 0]); }

// --- the camera button ---

void qel_Main_ObjectManager::CameraBtnClick(engine::Button& _btn) {
    ShelfSounds::play(engine(), "cameraBtn");
    // A press while a check is running gives the sound and nothing else.
    if (isDownLoading) return;
    // Held only while the lists are looked at: ContentCheckFlag gives the button back on one road,
    // the line after the test on the other.
    _btn.interactable = false;
    DataManager* manager = DataManager::current.get();
    bool anyDownloaded =
        manager && std::find(manager->bookDownLoadList.begin(), manager->bookDownLoadList.end(), 1) != manager->bookDownLoadList.end();
    if (anyDownloaded) return ContentCheckFlag(&_btn);
    _btn.interactable = true;
    if (engine::isDevice(engine().platform())) showNotice(kNoBook);
}

void qel_Main_ObjectManager::ContentCheckFlag(engine::Button* _btn) {
    // The shelf is shut for the check: cover up, swipes off, isDownLoading set. Both early exits
    // below reset the two flags themselves, while the last call returns with everything still in
    // force.
    isMove = false;
    setCover(true);
    SetIsSwipe(false);
    isDownLoading = true;
    if (_btn) _btn->interactable = true;
    if (!update_assetBundle_Manager) {
        engine().log().error("shelf: no update manager; the camera check is not made");
        isDownLoading = false;
        SetIsSwipe(true);
        return setCover(false);
    }
    update_assetBundle_Manager->SetIsUseUpdatePopup(false);
    // The numbers are used as item slots. One past the last item belongs to no book on the shelf,
    // and a negative one, cast to size_t, takes the same road.
    std::vector<int> list = update_assetBundle_Manager->GetDownLoadBookList();
    update_assetBundle_Manager->SetUpdateCnt(0);
    // Downloaded books that are no longer offered have nothing to update: straight on.
    if (list.empty() || static_cast<std::size_t>(list[0]) >= itemBookState_ControllerList.size()) {
        engine().log().info("camera: no offered book to update; on to the camera");
        isDownLoading = false;
        SetIsSwipe(true);
        return CompleteDownLoadCheck();
    }
    // Only the first listed book is handed over here, together with its item and that item's bar.
    BookState_Controller* item = itemBookState_ControllerList[static_cast<std::size_t>(list[0])];
    update_assetBundle_Manager->AssetBundle_Content_Checking(list[0], item->DownLoadBar(), item);
}

void qel_Main_ObjectManager::CompleteDownLoadCheck() {
    ShelfSounds::play(engine(), "cameraZoomIn");
    // The camera scene is reached through the loading scene: its name is left in nextSceneName and
    // the loading scene is asked for. A projectFolder of "Demo" gives "Demo_AR" and
    // "Demo_Loading".
    auto goToCamera = [] {
        if (DataManager* manager = DataManager::current.get()) {
            // The shelf's own camera knows every downloaded book's pages.
            DataManager::currentTracker = qel_AR_ObjectManager::kEveryBookTracker;
            manager->nextSceneName = manager->projectFolder + "_AR";
            manager->GoToLoad(manager->projectFolder + "_Loading");
        }
    };
    // Without a picture to zoom, the scene change is asked for at once instead of at the end of
    // the tween.
    if (!focusImg) return goToCamera();
    engine::Ref<qel_Main_ObjectManager> self(this);
    engine()
        .tweens()
        .scale(*focusImg, {0.5f, 0.5f, 0.5f}, 0.3f)
        .setEase(engine::Ease::InOutBounce)
        .setLoopPingPong(2)
        .setOnComplete([self, goToCamera] {
            if (self) goToCamera();
        });
}

// --- delete mode ---

BookItemState qel_Main_ObjectManager::firstStateOf(std::size_t slot) const {
    DataManager* manager = DataManager::current.get();
    // A missing DataManager, a slot beyond bookUseList or a value other than 1 there gives
    // Disable. A slot in use but beyond bookDownLoadList counts as not downloaded.
    if (!manager || slot >= manager->bookUseList.size() || manager->bookUseList[slot] != 1) return BookItemState::Disable;
    bool downloaded = slot < manager->bookDownLoadList.size() && manager->bookDownLoadList[slot] != 0;
    return downloaded ? BookItemState::DownLoad : BookItemState::NoDownLoad;
}

BookItemState qel_Main_ObjectManager::deleteModeStateOf(std::size_t slot) const {
    // Only a downloaded book can be deleted; disabled books and those not downloaded both get
    // DeleteGuard.
    return firstStateOf(slot) == BookItemState::DownLoad ? BookItemState::Delete : BookItemState::DeleteGuard;
}

// The rule comes in as a member function pointer, so entering and leaving delete mode share one
// loop. States are worked out afresh from the DataManager's lists, not taken from itemStateList.
void qel_Main_ObjectManager::setEveryItem(BookItemState (qel_Main_ObjectManager::*stateOf)(std::size_t) const) {
    for (std::size_t i = 0; i < itemBookState_ControllerList.size(); ++i)
        itemBookState_ControllerList[i]->SetBookState((this->*stateOf)(i));
}

void qel_Main_ObjectManager::DeleteBookMode() {
    TouchSndFn();
    if (isDownLoading) return;
    TrashButton_OnOff(false);
    if (DataManager::current) setEveryItem(&qel_Main_ObjectManager::deleteModeStateOf);
}

void qel_Main_ObjectManager::DeleteBookModeReturn() {
    TouchSndFn();
    TrashButton_OnOff(true);
    if (DataManager::current) setEveryItem(&qel_Main_ObjectManager::firstStateOf);
}

void qel_Main_ObjectManager::Delete_Book(int _deleteBookNum) {
    DataManager* manager = DataManager::current.get();
    if (!manager) return;
    // Book numbers start at 1 and slots at 0: book 3 is slot 2. Number 0 would wrap round to a
    // huge slot, but the test for numbers below 1 catches it before a list is read.
    auto slot = static_cast<std::size_t>(_deleteBookNum - 1);
    if (_deleteBookNum < 1 || slot >= manager->bookDownLoadList.size() || slot >= manager->bookVersionList.size()) {
        engine().log().error("shelf: no book number " + std::to_string(_deleteBookNum) + " to delete");
        setCover(false);
        return SetIsSwipe(true);
    }
    // Kept so that a failed move to the trash can put the stored values back.
    int downloaded = manager->bookDownLoadList[slot], version = manager->bookVersionList[slot];
    projectFolder = manager->projectFolder;
    // The store says "not downloaded" before a file goes, and the folder leaves in one step
    // before it is removed: a process killed on the way leaves a book that is whole or gone.
    storeBook(slot, 0, 0);
    int bookSlot = static_cast<int>(slot);
    std::string why;
    if (!BookFolder::moveToTrash(engine(), bookSlot, why)) {
        // Nothing of the book went (a data folder that is read-only): it stays downloaded,
        // and the user hears so.
        engine().log().error("book " + std::to_string(_deleteBookNum) + " is not deleted: " + why);
        storeBook(slot, downloaded, version);
        if (slot < itemBookState_ControllerList.size()) itemBookState_ControllerList[slot]->SetBookState(BookItemState::Delete);
        if (engine::isDevice(engine().platform())) showNotice(kNotDeleted);
        setCover(false);
        return SetIsSwipe(true);
    }
    bool removed = DeleteDirectory(BookFolder::trashPath(engine(), bookSlot));
    // The call stands before the && so that the staging folder is removed even when the trash
    // could not be; the other way round, a first failure would skip it.
    removed = DeleteDirectory(BookFolder::stagingPath(engine(), bookSlot)) && removed;
    if (!removed)
        engine().log().error("book " + std::to_string(_deleteBookNum) +
                             ": some files stay; it is marked not downloaded, so its next download brings the whole pack");
    // Shown as deleted even if some files stay, because the folder has already left its place and
    // the store no longer counts the book.
    if (slot < itemBookState_ControllerList.size()) itemBookState_ControllerList[slot]->SetBookState(BookItemState::DeleteComplete);
    setCover(false);
    SetIsSwipe(true);
}

void qel_Main_ObjectManager::storeBook(std::size_t slot, int downloaded, int version) {
    // Expects a DataManager and a slot inside both lists; Delete_Book has tested these before it
    // calls.
    DataManager& manager = *DataManager::current;
    manager.bookDownLoadList[slot] = downloaded;
    manager.bookVersionList[slot] = version;
    manager.SaveList_PP("bookDownLoad", manager.bookDownLoadList);
    manager.SaveList_PP("bookVersion", manager.bookVersionList);
    // Saved at once, because Delete_Book counts on the stored mark being ahead of its work on the
    // files.
    engine().prefs().save();
}

// Gives back a function that cancels the request running now, or null when neither manager is
// requesting. If both are, assetBundle_Manager's request is the one chosen.
std::function<void()> qel_Main_ObjectManager::RequestCancel() {
    for (PackManager* packs : {static_cast<PackManager*>(assetBundle_Manager), static_cast<PackManager*>(update_assetBundle_Manager)})
        if (packs && packs->IsRequesting()) {
            engine::Ref<PackManager> running(packs);
            // Remembered only for comparison: if this request has ended and one for another item
            // is running when the function is called, the newer one is left alone.
            BookItemHooks* item = packs->requestItem();
            return [running, item] {
                if (running && running->IsRequesting() && running->requestItem() == item) running->CancelRequest();
            };
        }
    return nullptr;
}

bool qel_Main_ObjectManager::DeleteDirectory(const std::string& target_dir) {
    std::string why;
    if (BookFolder::removeTree(target_dir, why)) return true;
    engine().log().error("cannot remove '" + target_dir + "': " + why);
    return false;
}

// --- the sample picture ---

bool qel_Main_ObjectManager::FolderCheck(const std::string& _path) { return samplePicture().FolderCheck(_path); }

SamplePicture& qel_Main_ObjectManager::samplePicture() {
    // Made on first use and then shared by start, FolderCheck and the save task.
    if (!samplePicture_) samplePicture_ = std::make_unique<SamplePicture>(engine());
    return *samplePicture_;
}

void qel_Main_ObjectManager::BtnSaveSampleImageToGallery() {
    TouchSndFn();
    // TakeScreenshotAndSave clears the flag at its end, so further presses until then give only
    // the sound.
    if (isSaving) return;
    isSaving = true;
    auto picture = engine().resources().picture(SAMPLE_Image_FILENAME);
    // A missing picture goes on as an empty one, so the task still reaches its notice and clears
    // isSaving.
    startTask(kSaveTask, TakeScreenshotAndSave(picture.value_or(engine::Picture{})));
}

// Saves the picture it is handed; nothing is captured from the screen. ss is held by value, since
// the coroutine goes on after the caller's temporary is gone.
engine::Task qel_Main_ObjectManager::TakeScreenshotAndSave(engine::Picture ss) {
    co_await engine::endOfFrame();
    bool saved = samplePicture().save(ss.encodePng());
    if (engine().platform() == engine::PlatformKind::IPhone) co_await engine::endOfFrame();
    co_await engine::endOfFrame();
    showNotice(saved ? kSaved : kNotSaved);
    isSaving = false;
}

void qel_Main_ObjectManager::showNotice(const std::string& message) {
    dialog = engine().dialogs().create(DataManager::APP_NAME, message);
    dialog->addButton("확인", nullptr);
    dialog->show();
}

// --- popups ---

void qel_Main_ObjectManager::Close_AR_Popup(engine::GameObject& btn) {
    TouchSndFn();
    DataManager* manager = DataManager::current.get();
    // Only Left_Btn stores the choice, so after another button the popup can come up again on the
    // next visit. Either way the notice stays hidden and is marked as seen.
    if (btn.name() == "Left_Btn" && manager) manager->SaveIsArPopup_PP(true);
    setShown(ar_Popup, false);
    bool noticeSeen = manager && manager->LoadIsNoticePopup_PP();
    setShown(notice_Popup, false);
    if (!noticeSeen && manager) manager->SaveIsNoticePopup_PP(true);
}

void qel_Main_ObjectManager::Close_Notice_Popup(engine::GameObject& btn) {
    TouchSndFn();
    if (btn.name() == "Left_Btn" && DataManager::current) DataManager::current->SaveIsNoticePopup_PP(true);
    setShown(notice_Popup, false);
}

// Number 1 shows the first picture with the next button; any other number shows the second with
// the previous button.
void qel_Main_ObjectManager::showHelpPicture(int p) {
    setShown(helpImg_01, p == 1);
    setShown(helpImg_02, p != 1);
    if (nextHelpBtn) nextHelpBtn->gameObject().setActive(p == 1);
    if (prevHelpBtn) prevHelpBtn->gameObject().setActive(p != 1);
}

void qel_Main_ObjectManager::HelpPopupOpen() {
    TouchSndFn();
    showHelpPicture(1);
    setShown(helpPopup, true);
}

void qel_Main_ObjectManager::HelpPopupClose() {
    TouchSndFn();
    setShown(helpPopup, false);
    showHelpPicture(1);
}

void qel_Main_ObjectManager::NextHelpBtn_Click() {
    TouchSndFn();
    showHelpPicture(2);
}

void qel_Main_ObjectManager::PrevHelpBtn_Click() {
    TouchSndFn();
    showHelpPicture(1);
}

void qel_Main_ObjectManager::FirstHelpPopupClose() {
    // Switched off first, so a further press on the closing popup does nothing; InitSoundPlay
    // switches it on when it opens the popup.
    if (fistHelpCloseBtn) fistHelpCloseBtn->interactable = false;
    TouchSndFn();
    setShown(firstHelpPopup, false);
}

void qel_Main_ObjectManager::SaveIsFirstHelpPopup_PP(bool firstBool) {
    PrefsValues::saveBool(engine().prefs(), "IsFirstHelpPopup", firstBool, isFirstHelpPopup);
}

// True means that the first help has already been shown; InitSoundPlay opens it only on false.
bool qel_Main_ObjectManager::LoadIsFirstHelpPopup_PP() {
    return PrefsValues::loadBool(engine().prefs(), engine().log(), "IsFirstHelpPopup", isFirstHelpPopup);
}

// The handlers above pass no function and carry on at once; a function given here goes to
// SoundDelayCall together with the click.
void qel_Main_ObjectManager::TouchSndFn(std::function<void()> CallFn1) {
    SoundDelayCall::press(*this, ShelfSounds::clip(engine(), "touch"), std::move(CallFn1));
}
