#include "app/content/PackManager.h"

#include <filesystem>

#include "app/content/BookFolder.h"
#include "app/content/IniFile.h"
#include "app/content/PackInfo.h"
#include "app/core/DataManager.h"
#include "app/shelf/ShelfSounds.h"
#include "engine/core/Engine.h"
#include "engine/net/Network.h"
#include "engine/net/WebClient.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/PlatformKind.h"

namespace fs = std::filesystem;

namespace {
const char* kNoNetwork = "네트워크에 연결되어 있지 않습니다.\n잠시 후 다시 시도하여 주십시요.";
const char* kNoNetworkShort = "네트워크에 연결되어 있지 않습니다.";
const char* kNetworkLost = "다운로드에 실패하였습니다. 네트워크 미접속.";
const char* kBundleError = "다운로드에 실패하였습니다.네트워크 에러";
const char* kBadPack = "콘텐츠 정보가 올바르지 않습니다.\n잠시 후 다시 시도하여 주십시요.";
const char* kCannotStore = "콘텐츠를 저장하지 못하였습니다.\n저장 공간을 확인하여 주십시요.";
const char* kNewVersion = "새로운 버젼이 있습니다.";
}  // namespace

void PackManager::start() {
    if (auto* holder = engine().findWithTag("ObjectManager")) objectManager = holder->getComponent<ShelfHooks>();
}

void PackManager::onDestroy() { discardStaging(); }

void PackManager::check(int slot, engine::ProgressBar* bar, engine::Text* label, BookItemHooks* item, bool camera) {
    downLoadSlider = bar;
    downloadText = label;
    bookState_Controller = item;
    isCameraClick = camera;
    if (slot < 0 || slot >= DataManager::kBookCount || !bookState_Controller) {
        engine().log().error("pack request for book slot " + std::to_string(slot) + " refused");
        return;
    }
    selectBookNum = slot;
    oldBookState = bookState_Controller->GetBookState();
    assetBundleRootPath = BookFolder::rootPath(selectBookNum);
    assetBundleFullPath = BookFolder::fullPath(engine(), selectBookNum);
    stagingPath_ = BookFolder::stagingPath(engine(), selectBookNum);
    if (DataManager* manager = DataManager::current.get()) {
        localVersion = manager->bookVersionList[static_cast<std::size_t>(selectBookNum)];
        downloadFullURL = packFolderUrl(selectBookNum);
    }
    FolderCheck();
    if (NetworkChecking()) {
        startTask(AssetBundleInfo_Download());
        return;
    }
    ErrorCall(kNoNetwork, true);
    if (engine::isDevice(engine().platform())) {
        auto second = engine().dialogs().create(DataManager::APP_NAME, kNoNetworkShort);
        second->addButton("확인", [] {});
        second->show();
    }
}

void PackManager::FolderCheck() {
    std::error_code error;
    fs::create_directories(assetBundleFullPath, error);
    if (error) engine().log().error("cannot make the book folder " + assetBundleFullPath + ": " + error.message());
}

bool PackManager::NetworkChecking() {
    return engine().network().reachability() != engine::Reachability::NotReachable;
}

std::string PackManager::infoUrl() {
    engine::LocalTime t = engine().localTime();
    return downloadFullURL + assetBundleInfo + "?requestTime=" + std::to_string(t.month) + std::to_string(t.day) +
           std::to_string(t.year) + std::to_string(t.hour) + std::to_string(t.minute) + std::to_string(t.second) +
           std::to_string(t.millisecond);
}

engine::Task PackManager::AssetBundleInfo_Download() {
    discardStaging();
    std::error_code error;
    fs::create_directories(stagingPath_, error);
    auto request = engine().web().download(infoUrl(), stagingPath_ + "/" + assetBundleInfo,
                                           {PackInfo::kMaxInfoFileBytes, 0});
    auto arrived = engine::until([request] { return request->isDone(); });
    co_await arrived;
    if (request->answerTooLarge()) {
        engine().log().error("the info file of book " + BookFolder::twoDigits(selectBookNum) + " is refused: " + request->error());
        ErrorCall(kBadPack, true);
        co_return;
    }
    if (request->writeFailed()) {
        ErrorCall(kCannotStore, true);
        co_return;
    }
    if (request->failed()) {
        ErrorCall(std::string("다운로드 오류 : ") + request->error(), true);
        co_return;
    }
    co_await engine::nextFrame();
    if (!readInfoFile()) {
        ErrorCall(kBadPack, true);
        co_return;
    }
    co_await engine::nextFrame();
    if (DataManager* manager = DataManager::current.get()) localVersion = manager->bookVersionList[static_cast<std::size_t>(selectBookNum)];
    newVersion = iniVer;
    decide();
}

bool PackManager::readInfoFile() {
    IniFile ini(engine(), BookFolder::stagingRootPath(selectBookNum) + "/" + assetBundleInfo);
    if (!ini.loadError().empty()) {
        engine().log().error("the info file of book " + BookFolder::twoDigits(selectBookNum) + " cannot be read: " + ini.loadError());
        return false;
    }
    PackInfo pack = PackInfo::read(ini);
    iniVer = pack.version;
    assetBundleNames = pack.bundleNames;
    // Every name must stay inside the book folder, or nothing of the pack is written.
    if (const std::string* bad = pack.firstBadName()) {
        engine().log().error("pack of book " + BookFolder::twoDigits(selectBookNum) + " lists the bad file name '" + *bad + "'");
        return false;
    }
    return true;
}

void PackManager::decide() {
    if (iniVer == localVersion) {
        discardStaging();
        bookState_Controller->SetBookState(oldBookState);
        onCurrent();
        return;
    }
    if (localVersion == 0 || !engine::isDevice(engine().platform()) || isUseUpdatePopup) {
        StartAssetBundleDownLoad();
        return;
    }
    beforeAsking();
    engine::Ref<PackManager> self(this);
    showDialog(kNewVersion, [self] {
        if (self) self->StartAssetBundleDownLoad();
    });
}

void PackManager::releaseShelf() {
    if (auto* cover = bookState_Controller->MainDupge()) cover->setActive(false);
    if (objectManager) {
        objectManager->SetIsSwipe(true);
        objectManager->SetIsDownLoading(false);
    }
}

void PackManager::playSound(const char* key) { ShelfSounds::play(engine(), key); }

void PackManager::startBundleTask() { startTask(kTaskName, AssetBundle_Download()); }

engine::Task PackManager::AssetBundle_Download() {
    if (downloadText) downloadText->gameObject().setActive(true);
    std::size_t total = assetBundleNames.size();
    for (std::size_t i = 0; i < total; ++i) {
        Fetch outcome = Fetch::Arrived;
        auto fetched = fetchBundle(i, outcome);
        co_await std::move(fetched);
        if (outcome != Fetch::Arrived) {
            co_await engine::nextFrame();
            ErrorCall(messageFor(outcome), true);
            co_return;
        }
        if (downloadText) downloadText->text = std::to_string(i + 1) + "/" + std::to_string(total);
        if (downLoadSlider) downLoadSlider->setValue(static_cast<float>(i + 1) / static_cast<float>(total));
        co_await engine::nextFrame();
    }
    if (!movePackIn()) {
        ErrorCall(kCannotStore, true);
        co_return;
    }
    saveVersion();
    onSuccess();
}

engine::Task PackManager::fetchBundle(std::size_t index, Fetch& outcome) {
    const std::string& name = assetBundleNames[index];
    auto request = engine().web().download(downloadFullURL + name, stagingPath_ + "/" + name);
    std::size_t total = assetBundleNames.size();
    while (!request->isDone()) {
        if (!NetworkChecking()) {
            outcome = Fetch::NetworkLost;
            co_return;
        }
        if (downLoadSlider) downLoadSlider->setValue(barWhileFetching(index, total, request->progress()));
        co_await engine::endOfFrame();
    }
    if (request->failed()) {
        engine().log().error("bundle " + name + ": " + request->error());
        outcome = request->writeFailed() ? Fetch::NotStored : Fetch::Failed;
        co_return;
    }
    outcome = Fetch::Arrived;
}

const char* PackManager::messageFor(Fetch outcome) {
    switch (outcome) {
        case Fetch::NetworkLost: return kNetworkLost;
        case Fetch::NotStored: return kCannotStore;
        case Fetch::Failed:
        case Fetch::Arrived: break;
    }
    return kBundleError;
}

void PackManager::saveVersion() {
    if (DataManager* manager = DataManager::current.get()) {
        manager->bookVersionList[static_cast<std::size_t>(selectBookNum)] = newVersion;
        manager->bookDownLoadList[static_cast<std::size_t>(selectBookNum)] = 1;
        manager->SaveList_PP("bookVersion", manager->bookVersionList);
        manager->SaveList_PP("bookDownLoad", manager->bookDownLoadList);
    }
}

bool PackManager::movePackIn() {
    // The bundles first and the info file last: a reader that finds the new info file finds
    // every file it lists.
    std::error_code error;
    fs::create_directories(assetBundleFullPath, error);
    std::vector<std::string> order = assetBundleNames;
    order.push_back(assetBundleInfo);
    for (const auto& name : order) {
        fs::rename(stagingPath_ + "/" + name, assetBundleFullPath + "/" + name, error);
        if (error) {
            engine().log().error("cannot move " + name + " into " + assetBundleFullPath + ": " + error.message());
            return false;
        }
    }
    discardStaging();
    return true;
}

void PackManager::discardStaging() {
    if (stagingPath_.empty()) return;
    std::error_code error;
    fs::remove_all(stagingPath_, error);
}

void PackManager::ErrorCall(const std::string& msg, bool isPopup) {
    stopTask(kTaskName);
    engine().log().error(msg);
    discardStaging();
    if (engine::isDevice(engine().platform()) && isPopup) {
        engine::Ref<PackManager> self(this);
        showDialog(msg, [self] {
            if (self) self->restore();
        });
    }
    restore();
    afterRestore();
}

void PackManager::restore() {
    if (!bookState_Controller) return;
    bookState_Controller->SetBookState(oldBookState);
    releaseShelf();
}

void PackManager::showDialog(const std::string& message, std::function<void()> action) {
    dialog = engine().dialogs().create(DataManager::APP_NAME, message);
    dialog->addButton("확인", action);
    dialog->setDismissAction(action);
    dialog->show();
}
