/*
 * Brings one book's pack from the server to its folder in two tasks. The first fetches a small
 * info file into a staging folder and compares its version with the stored one; the second fetches
 * each listed bundle into the same folder, resuming what an earlier request left, and then swaps
 * the whole folder in. The version and downloaded mark are stored only after that swap. Failures
 * meet in ErrorCall, which tidies the staging folder and puts the shelf back, and CancelRequest
 * does the same without a message.
 */
#include "app/content/PackManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>

#include "app/content/BookFolder.h"
#include "app/content/IniFile.h"
#include "app/content/PackInfo.h"
#include "app/core/DataManager.h"
#include "app/audio/ShelfSounds.h"
#include "engine/core/Engine.h"
#include "engine/core/InputLimits.h"
#include "engine/net/Network.h"
#include "engine/net/Sha256.h"
#include "engine/net/WebClient.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/PlatformKind.h"
#include "engine/storage/PrefsStore.h"

namespace fs = std::filesystem;

namespace {
const char* kNoNetwork = "네트워크에 연결되어 있지 않습니다.\n잠시 후 다시 시도하여 주십시요.";
const char* kNoNetworkShort = "네트워크에 연결되어 있지 않습니다.";
const char* kNetworkLost = "다운로드에 실패하였습니다. 네트워크 미접속.";
const char* kBundleError = "다운로드에 실패하였습니다.네트워크 에러";
const char* kBadPack = "콘텐츠 정보가 올바르지 않습니다.\n잠시 후 다시 시도하여 주십시요.";
const char* kCannotStore = "콘텐츠를 저장하지 못하였습니다.\n저장 공간을 확인하여 주십시요.";
const char* kNewVersion = "새로운 버젼이 있습니다.";

// A transfer still under way when its task ends (a failure, a cancel, the screen left) is
// ended with it, so that nothing writes into the staging folder behind the next request's back.
struct EndsWithTask {
    engine::WebClient& web;
    std::shared_ptr<engine::WebRequest> request;
    ~EndsWithTask() {
        // A finished request is left alone; only one still running is cancelled. The destructor
        // runs on each way out of the scope that holds the transfer, early returns included.
        if (request && !request->isDone()) web.cancel(request);
    }
};
}  // namespace

void PackManager::start() {
    // With no tagged holder objectManager stays unset, and releaseShelf then leaves the swipe and
    // download flags alone.
    if (auto* holder = engine().findWithTag("ObjectManager")) objectManager = holder->getComponent<ShelfHooks>();
}

// What was gathered stays for the next request to go on with.
void PackManager::onDestroy() {}

void PackManager::check(int slot, engine::ProgressBar* bar, engine::Text* label, BookItemHooks* item, bool camera) {
    downLoadSlider = bar;
    downloadText = label;
    bookState_Controller = item;
    isCameraClick = camera;
    // The slot indexes the version and download lists later on, so a slot outside 0 to kBookCount
    // - 1 is refused here, before selectBookNum takes it. A request without a shelf item is
    // refused as well, since its state is read and put back later.
    if (slot < 0 || slot >= DataManager::kBookCount || !bookState_Controller) {
        engine().log().error("pack request for book slot " + std::to_string(slot) + " refused");
        return;
    }
    selectBookNum = slot;
    // The staging record of the previous request is dropped, because the paths set below may
    // belong to another book.
    staging_.reset();
    // Kept so that restore can put the item back as it was after a failure or a cancel.
    oldBookState = bookState_Controller->GetBookState();
    assetBundleRootPath = BookFolder::rootPath(selectBookNum);
    assetBundleFullPath = BookFolder::fullPath(engine(), selectBookNum);
    stagingPath_ = BookFolder::stagingPath(engine(), selectBookNum);
    if (DataManager* manager = DataManager::current.get()) {
        localVersion = manager->bookVersionList[static_cast<std::size_t>(selectBookNum)];
        downloadFullURL = packFolderUrl(selectBookNum);
    }
    // Links are dealt with before FolderCheck creates anything under these paths; if that fails,
    // the request ends without starting a transfer.
    if (std::string why; !BookFolder::removeLinks(engine(), selectBookNum, why)) {
        engine().log().error(why);
        ErrorCall(kCannotStore, true);
        return;
    }
    FolderCheck();
    if (NetworkChecking()) {
        startTask(kInfoTaskName, AssetBundleInfo_Download());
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
    // True only when this call created the folder. removeUnusedBookFolder relies on that to leave
    // a folder alone that was there before the request.
    madeBookFolder_ = fs::create_directories(assetBundleFullPath, error);
    if (error) engine().log().error("cannot make the book folder " + assetBundleFullPath + ": " + error.message());
}

bool PackManager::NetworkChecking() { return engine().network().reachability() != engine::Reachability::NotReachable; }

std::string PackManager::infoUrl() {
    engine::LocalTime t = engine().localTime();
    // The time makes the address differ between requests, so a cache keyed by the full address
    // does not answer with an older info file. The parts are joined without padding: 2 January
    // 2024, 3:04:05.006 gives "1220243456".
    return downloadFullURL + assetBundleInfo + "?requestTime=" + std::to_string(t.month) + std::to_string(t.day) + std::to_string(t.year) +
           std::to_string(t.hour) + std::to_string(t.minute) + std::to_string(t.second) + std::to_string(t.millisecond);
}

engine::Task PackManager::AssetBundleInfo_Download() {
    // The staging folder may hold what an earlier request gathered; the info file decides
    // whether it is of use.
    std::error_code error;
    fs::create_directories(stagingPath_, error);
    // The info file gets a size cap and a time limit, unlike the bundles, which are passed an
    // empty limit set. The transfer is held in the task's own frame, so stopping the task also
    // ends the transfer.
    EndsWithTask transfer{engine().web(), engine().web().download(infoUrl(), stagingPath_ + "/" + assetBundleInfo,
                                                                  {PackInfo::kMaxInfoFileBytes, infoTimeLimitSeconds})};
    auto request = transfer.request;
    auto arrived = engine::until([request] { return request->isDone(); });
    co_await arrived;
    // The two particular causes are tested before the general failed(), so that an oversized
    // answer is reported as a bad pack and a failed write as a storage problem, not as a plain
    // download error.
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
    // Read again because frames have passed since check() took its copy, and decide() must compare
    // with the version stored now.
    if (DataManager* manager = DataManager::current.get()) localVersion = manager->bookVersionList[static_cast<std::size_t>(selectBookNum)];
    newVersion = iniVer;
    decide();
}

bool PackManager::readInfoFile() {
    // IniFile resolves names against the persistent data folder, so it is given the relative
    // staging root and not stagingPath_.
    IniFile ini(engine(), BookFolder::stagingRootPath(selectBookNum) + "/" + assetBundleInfo);
    if (!ini.loadError().empty()) {
        engine().log().error("the info file of book " + BookFolder::twoDigits(selectBookNum) + " cannot be read: " + ini.loadError());
        return false;
    }
    pack_ = PackInfo::read(ini);
    // Anything but a pack's info file (a captive portal's page, say) touches nothing.
    if (std::string why = pack_.whyNotAPack(); !why.empty()) {
        engine().log().error("the info file of book " + BookFolder::twoDigits(selectBookNum) + " is no pack's: " + why);
        return false;
    }
    iniVer = pack_.version;
    assetBundleNames = pack_.bundleNames;
    // Unusable checks do not refuse the pack. It goes on with an empty checks list: sizes and
    // hashes are not compared, and room is measured for each answer instead of for the whole pack.
    if (!pack_.checkProblem.empty())
        engine().log().warning("the info file of book " + BookFolder::twoDigits(selectBookNum) +
                               ": its checks are not used: " + pack_.checkProblem);
    // Every name must stay inside the book folder, or nothing of the pack is written.
    if (const std::string* bad = pack_.firstBadName()) {
        engine().log().error("pack of book " + BookFolder::twoDigits(selectBookNum) + " lists the bad file name '" + *bad + "'");
        return false;
    }
    return true;
}

void PackManager::decide() {
    // Only equality counts as current: with version 3 stored, an offered 2 leads to a download
    // just as a 4 does. When equal, the staging folder goes completely, including parts kept from
    // earlier requests.
    if (iniVer == localVersion) {
        discardStaging();
        bookState_Controller->SetBookState(oldBookState);
        onCurrent();
        return;
    }
    // The question is skipped for a book with no stored version, off a device, and whenever
    // isUseUpdatePopup is set; otherwise the download waits for the dialog.
    if (localVersion == 0 || !engine::isDevice(engine().platform()) || isUseUpdatePopup) {
        StartAssetBundleDownLoad();
        return;
    }
    beforeAsking();
    // The dialog may still be open when this component is gone, so the action holds a Ref and
    // tests it instead of capturing this.
    engine::Ref<PackManager> self(this);
    showDialog(kNewVersion, [self] {
        if (self) self->StartAssetBundleDownLoad();
    });
}

void PackManager::releaseShelf() {
    // Needs bookState_Controller to be set; restore tests it before coming here.
    if (auto* cover = bookState_Controller->MainDupge()) cover->setActive(false);
    if (objectManager) {
        objectManager->SetIsSwipe(true);
        objectManager->SetIsDownLoading(false);
    }
}

void PackManager::playSound(const char* key) { ShelfSounds::play(engine(), key); }

// The task runs under kTaskName, the name by which ErrorCall and CancelRequest stop it.
void PackManager::startBundleTask() { startTask(kTaskName, AssetBundle_Download()); }

engine::Task PackManager::AssetBundle_Download() {
    if (downloadText) downloadText->gameObject().setActive(true);
    staging_ = std::make_unique<PackStaging>(stagingPath_);
    // Opened before any size is asked for, since enoughSpace and fetchBundle both read what is
    // already staged through it. The version tells whether parts of an earlier request belong to
    // this pack.
    staging_->open(newVersion, assetBundleInfo);
    totalBytes_ = bytesDone_ = 0;
    barValue_ = 0;
    // Stays 0 when the info file gives no usable checks, which makes showProgress count files
    // instead of bytes. The cast is sound because readChecks refuses negative sizes.
    for (const auto& check : pack_.checks) totalBytes_ += static_cast<std::uint64_t>(check.size);
    // On a refusal enoughSpace has already called ErrorCall, so the task has only to end.
    if (!enoughSpace()) co_return;
    std::size_t total = assetBundleNames.size();
    for (std::size_t i = 0; i < total; ++i) {
        Fetch outcome = Fetch::Arrived;
        // The result comes back through a reference into this task's frame, which stays alive
        // while it waits for the fetch.
        auto fetched = fetchBundle(i, outcome);
        co_await std::move(fetched);
        if (outcome == Fetch::NoSpace) {
            refuseForSpace(spaceNeeded_, spaceFree_);
            co_return;
        }
        if (outcome != Fetch::Arrived) {
            co_await engine::nextFrame();
            ErrorCall(messageFor(outcome), true);
            co_return;
        }
        // Counted only once the file is whole; until then showProgress adds the running file's
        // bytes on top. The size is taken from the staging folder, so a file that was already
        // there counts too.
        bytesDone_ += staging_->bytesOf(assetBundleNames[i]);
        if (downloadText) downloadText->text = std::to_string(i + 1) + "/" + std::to_string(total);
        showProgress(i + 1, 0, 0);
        co_await engine::nextFrame();
    }
    // Up to this point the book folder still holds the old pack untouched, so a failure on any
    // bundle leaves the old pack usable.
    if (!movePackIn()) {
        ErrorCall(kCannotStore, true);
        co_return;
    }
    saveVersion();
    hideBar();
    onSuccess();
}

void PackManager::showProgress(std::size_t index, float fileProgress, std::uint64_t fileBytes) {
    std::size_t files = std::max<std::size_t>(1, assetBundleNames.size());
    // By bytes when sizes are known: 300 done and 50 of the current file out of 1000 give 0.35.
    // Otherwise by files: half of the second of four is (1 + 0.5) / 4 = 0.375. The count of at
    // least 1 above keeps the division valid.
    float value = totalBytes_ > 0 ? static_cast<float>(static_cast<double>(bytesDone_ + fileBytes) / static_cast<double>(totalBytes_))
                                  : (static_cast<float>(index) + fileProgress) / static_cast<float>(files);
    // The last value is the lower bound, so the bar does not run backwards when a file has to
    // start over. This needs barValue_ to be reset to 0 for each download.
    barValue_ = std::clamp(value, barValue_, 1.0f);
    if (downLoadSlider) downLoadSlider->setValue(barValue_);
}

std::uintmax_t PackManager::freeBytes() {
    std::error_code error;
    // When freeSpace is set it answers in place of the file system, and error then stays clear.
    std::uintmax_t free = freeSpace ? freeSpace(stagingPath_) : fs::space(stagingPath_, error).available;
    // A file system that cannot say is taken to have room; a write that fails still ends the request.
    return error ? std::numeric_limits<std::uintmax_t>::max() : free;
}

void PackManager::refuseForSpace(std::uint64_t needed, std::uintmax_t free) {
    // An answer that did not say its length is known only to need more than there is room for.
    if (needed <= free) {
        engine().log().error("book " + BookFolder::twoDigits(selectBookNum) + ": a file needs more than the room in the " +
                             std::to_string(free) + " bytes free");
        return ErrorCall(kNoSpace, true);
    }
    char amount[64];
    // Here needed is greater than free, so the unsigned difference cannot wrap. A megabyte is 1024
    // * 1024 bytes: 2,621,440 bytes short reads "2.5 MB".
    std::snprintf(amount, sizeof amount, "%.1f MB", static_cast<double>(needed - free) / (1024.0 * 1024.0));
    engine().log().error("book " + BookFolder::twoDigits(selectBookNum) + " needs " + std::to_string(needed) + " bytes, " +
                         std::to_string(free) + " are free");
    ErrorCall(std::string(kNoSpace) + "\n" + amount + "가 더 필요합니다.", true);
}

bool PackManager::enoughSpace() {
    // Without sizes there is nothing to add up beforehand; fetchBundle then holds each answer to
    // the free space.
    if (pack_.checks.empty()) return true;
    std::uint64_t staged = 0;
    for (std::size_t i = 0; i < assetBundleNames.size(); ++i)
        staged += std::min<std::uint64_t>(staging_->bytesOf(assetBundleNames[i]), static_cast<std::uint64_t>(pack_.checks[i].size));
    // Bytes already staged need no new room, each file counting for no more than its listed size.
    // With files of 100 and 200 bytes and 150 staged for the first, staged is 100 and 200 are
    // still needed. The inner min keeps the subtraction from wrapping.
    std::uint64_t needed = totalBytes_ - std::min(totalBytes_, staged);
    std::uintmax_t free = freeBytes();
    if (needed <= free) return true;
    refuseForSpace(needed, free);
    return false;
}

bool PackManager::stillWhole(const std::string& name, const PackInfo::FileCheck* check) {
    std::uint64_t bytes = staging_->bytesOf(name);
    if (!check) return bytes > 0;
    // The size is compared first, so a file of the wrong length is turned down without being
    // hashed. Without a check, as above, any file that is not empty passes.
    return bytes == static_cast<std::uint64_t>(check->size) && engine::Sha256::ofFile(staging_->pathOf(name)) == check->sha256;
}

engine::Task PackManager::fetchBundle(std::size_t index, Fetch& outcome) {
    const std::string& name = assetBundleNames[index];
    const PackInfo::FileCheck* check = index < pack_.checks.size() ? &pack_.checks[index] : nullptr;
    // The complete mark alone is not relied on: the file on disk is tested again, and only when it
    // passes is the request saved. If it fails, its record is forgotten and it is fetched from the
    // start.
    if (staging_->file(name).complete) {
        if (stillWhole(name, check)) {
            outcome = Fetch::Arrived;
            co_return;
        }
        staging_->forget(name);
    }
    engine::DownloadCheck wanted;
    wanted.size = check ? check->size : -1;
    wanted.sha256 = check ? check->sha256 : "";
    wanted.keepPartial = true;
    // Resuming needs both kept bytes and the validator recorded with them. The validator ties
    // those bytes to one state of the server's file; without it, the rest of a changed file could
    // be joined to the old beginning.
    if (std::uint64_t kept = staging_->bytesOf(name); kept > 0 && !staging_->file(name).validator.empty()) {
        wanted.resumeFrom = kept;
        wanted.validator = staging_->file(name).validator;
    }
    // An answer of 416, or a partial one that is not the rest, says the kept part is no part
    // of the file: once more, from its start.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool noted = false;
        // Without sizes in the info file, the answer is held to the free space: by the length
        // it says, or as it comes.
        if (!check) {
            spaceFree_ = freeBytes();
            std::uint64_t spare = std::min<std::uint64_t>(spaceFree_, engine::limits::kUnsizedAnswerSpareBytes);
            // The spare is at most the free bytes, so the subtraction cannot wrap. With less free
            // than the spare the difference is 0, and the room is set to 1. It is measured anew
            // for the second attempt, when the kept part has been given up.
            wanted.room = std::max<std::uint64_t>(1, spaceFree_ - spare);
        }
        EndsWithTask transfer{engine().web(), engine().web().download(downloadFullURL + engine::WebClient::pathSegment(name),
                                                                      staging_->pathOf(name), {}, wanted)};
        auto& request = transfer.request;
        while (!request->isDone()) {
            // Losing the connection ends the wait at once. Leaving the scope cancels the transfer,
            // and the next request can resume from the kept part.
            if (!NetworkChecking()) {
                outcome = Fetch::NetworkLost;
                co_return;
            }
            // The validator is kept as soon as it is known, so that a process killed now
            // still resumes the file.
            if (!noted && !request->validator().empty()) {
                staging_->file(name).validator = request->validator();
                staging_->save();
                noted = true;
            }
            showProgress(index, request->progress(), request->fileBytes());
            co_await engine::endOfFrame();
        }
        // A short transfer can finish between two looks of the loop above, before its validator
        // was noted; this catches it ahead of the saves below.
        if (!request->validator().empty()) staging_->file(name).validator = request->validator();
        if (request->roomLacking()) {
            // The part is given up, and the amount needed is left in spaceNeeded_ for the calling
            // task, which makes the refusal.
            staging_->forget(name);
            spaceNeeded_ = request->roomNeeded();
            outcome = Fetch::NoSpace;
            co_return;
        }
        // The test on resumeFrom limits this to one retry: the second attempt asks from 0, so it
        // cannot come here again and ends in one of the returns below.
        if ((request->status() == 416 || request->rangeRefused()) && wanted.resumeFrom > 0) {
            staging_->forget(name);
            wanted.resumeFrom = 0;
            wanted.validator.clear();
            continue;
        }
        if (request->failed()) {
            engine().log().error("bundle " + name + ": " + request->error());
            // Saved on failure too, so that the next request finds the validator beside the bytes
            // that did arrive.
            staging_->save();
            outcome = request->writeFailed() ? Fetch::NotStored : Fetch::Failed;
            co_return;
        }
        // Set only after the request ended without failure and saved at once, so an interrupted
        // pack goes on with the next file instead of this one.
        staging_->file(name).complete = true;
        staging_->save();
        outcome = Fetch::Arrived;
        co_return;
    }
    outcome = Fetch::Failed;
}

const char* PackManager::messageFor(Fetch outcome) {
    switch (outcome) {
        case Fetch::NetworkLost: return kNetworkLost;
        case Fetch::NotStored: return kCannotStore;
        // NoSpace is answered by refuseForSpace before this is asked, and Arrived is no failure;
        // both share the general text only to complete the switch.
        case Fetch::Failed:
        case Fetch::NoSpace:
        case Fetch::Arrived: break;
    }
    return kBundleError;
}

void PackManager::saveVersion() {
    if (DataManager* manager = DataManager::current.get()) {
        manager->bookVersionList[static_cast<std::size_t>(selectBookNum)] = newVersion;
        manager->bookDownLoadList[static_cast<std::size_t>(selectBookNum)] = 1;
        // The version is stored before the mark, because movePackIn has taken the mark away and it
        // should return only beside the matching version.
        manager->SaveList_PP("bookVersion", manager->bookVersionList);
        manager->SaveList_PP("bookDownLoad", manager->bookDownLoadList);
    }
}

bool PackManager::movePackIn() {
    // The staging becomes the book folder in one step: first it holds the new pack and
    // nothing else, so that the folder never holds the new pack beside the old one's files.
    staging_.reset();
    std::vector<std::string> order = assetBundleNames;
    // The info file is not among the bundle names but moves with them, so it has to be listed or
    // the clean-up below would remove it.
    order.push_back(assetBundleInfo);
    std::set<std::string> listed(order.begin(), order.end());
    std::error_code error;
    std::vector<fs::path> unlisted;
    for (const auto& entry : fs::directory_iterator(stagingPath_, error))
        if (!listed.contains(entry.path().filename().string())) unlisted.push_back(entry.path());
    // The paths are gathered first and removed afterwards, because removing entries while a
    // directory_iterator walks the folder leaves open what it still visits.
    for (const auto& path : unlisted) fs::remove_all(path, error);
    // While its folder is replaced the book counts as not downloaded: a process killed
    // between the two renames never leaves it marked downloaded with no folder, or with a
    // folder of another version than the stored one.
    bool wasDownloaded = storedAsDownloaded();
    if (wasDownloaded) storeDownloaded(false);
    std::string why;
    if (!BookFolder::replace(engine(), selectBookNum, stagingPath_, why)) {
        engine().log().error(why);
        // The old pack is back in its place (or, should even that fail, in the trash, which
        // the shelf's next start puts back).
        if (wasDownloaded) storeDownloaded(true);
        return false;
    }
    return true;
}

bool PackManager::storedAsDownloaded() const {
    DataManager* manager = DataManager::current.get();
    return manager && manager->bookDownLoadList[static_cast<std::size_t>(selectBookNum)] == 1;
}

void PackManager::storeDownloaded(bool downloaded) {
    DataManager* manager = DataManager::current.get();
    if (!manager) return;
    manager->bookDownLoadList[static_cast<std::size_t>(selectBookNum)] = downloaded ? 1 : 0;
    manager->SaveList_PP("bookDownLoad", manager->bookDownLoadList);
    // Saved at once, since movePackIn needs the cleared mark stored before it touches the folders.
    engine().prefs().save();
}

void PackManager::tidyStaging() {
    if (staging_) return staging_->tidy();
    // Failed before any bundle was asked for: what an earlier request kept stays, with the
    // info file it would not have used.
    if (!fs::exists(stagingPath_ + "/" + PackStaging::kStateFile)) return discardStaging();
    std::error_code error;
    fs::remove(stagingPath_ + "/" + assetBundleInfo, error);
}

void PackManager::discardStaging() {
    // The path is empty until check() has accepted a request, and there is then nothing to remove.
    if (stagingPath_.empty()) return;
    std::error_code error;
    fs::remove_all(stagingPath_, error);
}

void PackManager::ErrorCall(const std::string& msg, bool isPopup) {
    // Also called from within the tasks, which return right after it. The tidying below comes
    // after the stop, so the bundle task fetches nothing more into the folder.
    stopTask(kTaskName);
    engine().log().error(msg);
    // What was gathered stays, as far as the next request for the same version can go on
    // from it.
    tidyStaging();
    if (engine::isDevice(engine().platform()) && isPopup) {
        engine::Ref<PackManager> self(this);
        showDialog(msg, [self] {
            if (self) self->restore();
        });
    }
    restore();
    afterRestore();
}

void PackManager::CancelRequest() {
    if (!IsRequesting()) return;
    // Both tasks are stopped before the folders are touched. Their running transfer is cancelled
    // with them, so nothing writes into the staging folder while it is tidied.
    stopTask(kInfoTaskName);
    stopTask(kTaskName);
    engine().log().info("the pack request of book " + BookFolder::twoDigits(selectBookNum) + " is cancelled");
    tidyStaging();
    removeUnusedBookFolder();
    restore();
    afterRestore();
}

void PackManager::removeUnusedBookFolder() {
    if (!madeBookFolder_) return;
    std::error_code error;
    // An error leaves is_empty false, so a folder that cannot be read stays. One that holds
    // anything stays as well.
    if (!fs::is_empty(assetBundleFullPath, error)) return;
    fs::remove(assetBundleFullPath, error);
    if (error) engine().log().error("cannot remove the empty book folder " + assetBundleFullPath + ": " + error.message());
}

// Can run twice for one failure, at once from ErrorCall and again when its dialog closes, so its
// steps must stay repeatable.
void PackManager::restore() {
    hideBar();
    if (!bookState_Controller) return;
    bookState_Controller->SetBookState(oldBookState);
    releaseShelf();
}

void PackManager::hideBar() {
    if (downLoadSlider) downLoadSlider->gameObject().setActive(false);
}

void PackManager::showDialog(const std::string& message, std::function<void()> action) {
    dialog = engine().dialogs().create(DataManager::APP_NAME, message);
    dialog->addButton("확인", action);
    // The button and a dismissal run the same action, so the caller's next step follows however
    // the dialog is closed.
    dialog->setDismissAction(action);
    dialog->show();
}
