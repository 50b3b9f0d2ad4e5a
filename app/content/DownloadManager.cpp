/*
 * Fetches one fixed pack into the folder of slot 0 with two tasks run one after the other. awake
 * settles the paths and makes the folder, then start checks the network and launches the first
 * task, which fetches and checks the info file. Only a pack that passes starts the second task,
 * which fetches the listed files in order. The two share fetchingPath and the list of names held
 * in the members.
 */
#include "app/content/DownloadManager.h"

#include <filesystem>

#include "app/content/BookFolder.h"
#include "app/content/IniFile.h"
#include "app/content/PackInfo.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/net/Network.h"
#include "engine/net/WebClient.h"

void DownloadManager::awake() {
    assetBundlePath = BookFolder::fullPath(engine(), 0);
    fetchingPath = BookFolder::fetchingPath(engine(), 0);
    // kFolder begins with a slash, so trailing ones on the host are dropped: a host ending in "//"
    // still gives a single slash at the join.
    std::string host = engine().setting("service", DataManager::kDefaultService);
    while (!host.empty() && host.back() == '/') host.pop_back();
    downloadRootURL = host + kFolder;
    FolderCheck();
}

void DownloadManager::start() { AssetBundle_Content_Checking(); }

// Links go first, because create_directories accepts a link to a folder as an existing folder.
// Failures are only logged here; a folder that already exists is no error.
void DownloadManager::FolderCheck() {
    if (std::string why; !BookFolder::removeLinks(engine(), 0, why)) engine().log().error(why);
    std::error_code error;
    std::filesystem::create_directories(assetBundlePath, error);
    if (error) engine().log().error("cannot make " + assetBundlePath + ": " + error.message());
}

bool DownloadManager::NetworkChecking() { return engine().network().reachability() != engine::Reachability::NotReachable; }

void DownloadManager::AssetBundle_Content_Checking() {
    if (!NetworkChecking()) {
        engine().log().warning("다운로드에 실패하였습니다.\n잠시 후 다시 시도하여 주십시요.");
        return;
    }
    startTask(AssetBundleInfo_Download());
}

// A rename replaces an existing file of that name, so the old copy needs no deleting first. It is
// called only after the request for that file has ended without failure.
bool DownloadManager::moveIn(const std::string& name) {
    std::error_code error;
    std::filesystem::rename(fetchingPath + "/" + name, assetBundlePath + "/" + name, error);
    if (error) engine().log().error("cannot move " + name + " into " + assetBundlePath + ": " + error.message());
    return !error;
}

// The error is ignored on purpose of cleaning up: a folder that is not there counts as nothing to
// remove.
void DownloadManager::discardFetching() {
    std::error_code error;
    std::filesystem::remove_all(fetchingPath, error);
}

engine::Task DownloadManager::AssetBundleInfo_Download() {
    // FolderCheck merely logs a link it cannot remove; here the same failure ends the task before
    // anything is written.
    if (std::string why; !BookFolder::removeLinks(engine(), 0, why)) {
        engine().log().error(why + "; nothing is downloaded");
        co_return;
    }
    // What a process killed during an earlier fetch left is of no use.
    discardFetching();
    std::error_code error;
    std::filesystem::create_directories(fetchingPath, error);
    // The info file gets its own size and time limits, while the bundles below are requested
    // without any given here.
    auto request = engine().web().download(downloadRootURL + assetBundleInfo, fetchingPath + "/" + assetBundleInfo,
                                           {PackInfo::kMaxInfoFileBytes, engine::WebClient::kSmallAnswer.timeLimitSeconds});
    auto arrived = engine::until([request] { return request->isDone(); });
    co_await arrived;
    if (request->failed()) {
        engine().log().error("다운로드 오류 : " + request->error());
        discardFetching();
        co_return;
    }
    co_await engine::nextFrame();
    // Read where it arrived: only a pack's info file goes into the book folder.
    IniFile ini(engine(), BookFolder::fetchingRootPath(0) + "/" + assetBundleInfo);
    co_await engine::nextFrame();
    // The IniFile constructor reports no failure by itself; loadError is what tells an unreadable
    // file from one with no entries.
    if (!ini.loadError().empty()) {
        engine().log().error("the info file cannot be read: " + ini.loadError());
        discardFetching();
        co_return;
    }
    PackInfo pack = PackInfo::read(ini);
    if (std::string why = pack.whyNotAPack(); !why.empty()) {
        engine().log().error("the info file is no pack's: " + why + "; nothing is downloaded");
        discardFetching();
        co_return;
    }
    // Kept in members because the local pack is gone by the time the second task works through the
    // names.
    iniVer = pack.version;
    assetBundleNames = pack.bundleNames;
    int count = static_cast<int>(pack.bundleNames.size());
    // Names that would leave the book folder stop the pack before any of it is written.
    if (const std::string* bad = pack.firstBadName()) {
        engine().log().error("the pack lists the bad file name '" + *bad + "'; nothing is downloaded");
        discardFetching();
        co_return;
    }
    // Moved in only after the version, the contents and every name have been looked at, so a
    // refused pack leaves the old info file in place.
    if (!moveIn(assetBundleInfo)) {
        discardFetching();
        co_return;
    }
    engine().log().info("pack version " + std::to_string(iniVer) + ", " + std::to_string(count) + " files");
    // fetchingPath is not discarded on this path: the second task writes into it and removes it at
    // its own end.
    startTask("AssetBundle_Download", AssetBundle_Download());
}

engine::Task DownloadManager::AssetBundle_Download() {
    std::size_t completed = 0;
    // The loop holds a reference into assetBundleNames across every wait, so the list must not
    // change while this task runs.
    for (const auto& name : assetBundleNames) {
        // The web address gets the name through pathSegment, the local file gets it as listed;
        // firstBadName has already let it pass.
        auto request = engine().web().download(downloadRootURL + engine::WebClient::pathSegment(name), fetchingPath + "/" + name);
        // Checked once a frame rather than awaited in one go, so that a lost network ends the task
        // while the request is still under way.
        while (!request->isDone()) {
            if (!NetworkChecking()) {
                // Nothing goes on writing beside the book folder once the task has ended.
                engine().web().cancel(request);
                co_await engine::nextFrame();
                engine().log().error("다운로드에 실패하였습니다. 네트워크 미접속.");
                discardFetching();
                co_return;
            }
            co_await engine::endOfFrame();
        }
        if (request->failed()) {
            engine().log().error("다운로드 오류 : " + request->error());
            co_await engine::nextFrame();
            engine().log().error("다운로드에 실패하였습니다.네트워크 에러");
            discardFetching();
            co_return;
        }
        if (!moveIn(name)) {
            discardFetching();
            co_return;
        }
        ++completed;
        co_await engine::nextFrame();
    }
    discardFetching();
    // Every failure returns earlier, so the counts agree whenever this line is reached.
    if (completed == assetBundleNames.size()) engine().log().info("every file of the pack has arrived");
}
