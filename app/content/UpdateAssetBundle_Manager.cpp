#include "app/content/UpdateAssetBundle_Manager.h"

#include "app/content/BookFolder.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/storage/PrefsStore.h"

void UpdateAssetBundle_Manager::awake() {
    downloadRootURL = engine().setting("service", DataManager::kDefaultService);
    while (!downloadRootURL.empty() && downloadRootURL.back() == '/') downloadRootURL.pop_back();
}

std::vector<int> UpdateAssetBundle_Manager::GetDownLoadBookList() {
    updateBookList.clear();
    DataManager* manager = DataManager::current.get();
    std::size_t items = objectManager ? objectManager->ItemBookState_ControllerList().size() : 0;
    for (std::size_t i = 0; manager && i < items && i < static_cast<std::size_t>(DataManager::kBookCount); ++i)
        if (manager->bookUseList[i] == 1 && manager->bookDownLoadList[i] == 1) updateBookList.push_back(static_cast<int>(i));
    return updateBookList;
}

std::string UpdateAssetBundle_Manager::packFolderUrl(int slot) {
    return downloadRootURL + DataManager::current->subPath[static_cast<std::size_t>(slot)];
}

bool UpdateAssetBundle_Manager::nextBook() {
    if (updateCnt + 1 >= static_cast<int>(updateBookList.size())) return false;
    ++updateCnt;
    int slot = updateBookList[static_cast<std::size_t>(updateCnt)];
    auto items = objectManager ? objectManager->ItemBookState_ControllerList() : std::vector<BookItemHooks*>{};
    BookItemHooks* item = static_cast<std::size_t>(slot) < items.size() ? items[static_cast<std::size_t>(slot)] : nullptr;
    if (!item) {
        engine().log().error("update pass: no book item for slot " + std::to_string(slot));
        return false;
    }
    if (auto* cover = item->MainDupge()) cover->setActive(true);
    if (objectManager) {
        objectManager->SetIsSwipe(false);
        objectManager->SetIsDownLoading(true);
    }
    check(slot, item->DownLoadBar(), nullptr, item, false);
    return true;
}

void UpdateAssetBundle_Manager::onCurrent() {
    if (nextBook()) return;
    // The pass is over; the cover stays until the camera opens.
    if (objectManager) {
        objectManager->SetIsSwipe(true);
        objectManager->SetIsDownLoading(false);
        objectManager->CompleteDownLoadCheck();
    }
}

// The book stays marked downloaded while it updates: its old pack stays whole in its folder
// until the new one replaces it in one step, whatever happens to the update.
void UpdateAssetBundle_Manager::StartAssetBundleDownLoad() {
    if (objectManager) objectManager->Updating_InfoMsg(true);
    playSound("cameraGage");
    playSound("gage_Up");
    if (downLoadSlider) downLoadSlider->gameObject().setActive(true);
    bookState_Controller->SetBookState(BookItemState::NoDownLoad);
    // Last: the task may reach its outcome before its first wait (a pack without files, too
    // little room), and nothing here may act after that on this book or the next one.
    startBundleTask();
}

void UpdateAssetBundle_Manager::onSuccess() {
    engine().prefs().save();
    playSound("select");
    localVersion = newVersion;
    bookState_Controller->SetBookState(BookItemState::DownLoad);
    if (nextBook()) return;
    releaseShelf();
    if (objectManager) objectManager->CompleteDownLoadCheck();
}

void UpdateAssetBundle_Manager::afterRestore() {
    if (objectManager) objectManager->Updating_InfoMsg(false);
}

void UpdateAssetBundle_Manager::ContentsCall() {
    DataManager* manager = DataManager::current.get();
    if (!manager) return;
    // The container reads the book folder from the book number: it is this slot's book. Its
    // back button goes to the camera, which then knows this book's pages.
    DataManager::partNum = selectBookNum + 1;
    DataManager::currentTracker = "AR_Object_" + BookFolder::twoDigits(selectBookNum);
    manager->nextSceneName = manager->projectFolder + "_sub1_book" + BookFolder::twoDigits(selectBookNum);
    manager->GoToLoad(manager->projectFolder + "_Contaner");
}
