/*
 * Supplies the steps of a pack request that belong to a shelf item: the pack's address, the sounds
 * and the item's state. A pack that is already current and one that has just arrived both end in
 * endRequest, which either goes on to the camera or blinks the item.
 */
#include "app/content/AssetBundle_Manager.h"

#include "app/content/BookFolder.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"

std::string AssetBundle_Manager::packFolderUrl(int slot) {
    DataManager& manager = *DataManager::current;
    auto i = static_cast<std::size_t>(slot);
    return manager.m_WebFileAddressArray[i] + manager.subPath[i];
}

void AssetBundle_Manager::onCurrent() { endRequest(); }

void AssetBundle_Manager::StartAssetBundleDownLoad() {
    playSound("cameraGage");
    playSound("gage_Up");
    if (downLoadSlider) downLoadSlider->gameObject().setActive(true);
    bookState_Controller->SetBookState(BookItemState::NoDownLoad);
    startBundleTask();
}

void AssetBundle_Manager::onSuccess() {
    playSound("select");
    // Version and state are settled before endRequest, which may set off a scene change.
    localVersion = newVersion;
    bookState_Controller->SetBookState(BookItemState::DownLoad);
    endRequest();
}

void AssetBundle_Manager::endRequest() {
    releaseShelf();
    if (isCameraClick) ContentsCall();
    else bookState_Controller->ActiveBlink();
}

void AssetBundle_Manager::ContentsCall() {
    DataManager* manager = DataManager::current.get();
    if (!manager) return;
    // Slots count from 0 and trackers from 1, so slot 0 gives "AR_Object_01". It is stored before
    // GoToLoad because the camera screen builds its set-up path from it on start.
    DataManager::currentTracker = "AR_Object_" + BookFolder::twoDigits(selectBookNum);
    manager->nextSceneName = manager->projectFolder + "_AR";
    manager->GoToLoad(manager->projectFolder + "_Loading");
}
