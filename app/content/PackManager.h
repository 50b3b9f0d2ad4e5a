#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/content/PackInfo.h"
#include "app/content/PackStaging.h"
#include "app/content/ShelfHooks.h"
#include "engine/core/Component.h"
#include "engine/net/WebClient.h"
#include "engine/platform/NativeDialog.h"

// What both content-pack managers do for one book: fetch the pack's info file, compare its
// version with the saved one, fetch every bundle file with progress on the requesting item,
// and save the new version. The pack is gathered beside the book folder and moved in only
// when every file has arrived (and, when the info file gives them, has its size and SHA-256,
// checked as it streams in), the info file last, so the book folder always holds one whole
// pack. A request cut short keeps what arrived: the next one for the same version fetches
// only the rest. Before fetching, the free space must hold what is still to come. The two
// managers differ at the points their virtual steps name.
class PackManager : public engine::Component {
public:
    void ErrorCall(const std::string& msg, bool isPopup = true);
    // Ends the request under way at once, as its user asked: the transfer stops, what arrived
    // stays for the next request of the same version, the item and the shelf are given back,
    // and the book folder that a first download made goes. Nothing when no request runs.
    void CancelRequest();
    // True from the request's start until its end, but for the question whether to fetch.
    bool IsRequesting() const { return isTaskRunning(kInfoTaskName) || isTaskRunning(kTaskName); }
    // The item whose request runs or ran last.
    BookItemHooks* requestItem() const { return bookState_Controller; }
    virtual void ContentsCall() = 0;
    void FolderCheck();
    // Of the managers' interface; nothing in this build asks it.
    bool IsUseUpdatePopup() const { return isUseUpdatePopup; }
    void SetIsUseUpdatePopup(bool ask) { isUseUpdatePopup = ask; }

    ShelfHooks* objectManager = nullptr;
    std::shared_ptr<engine::NativeDialog> dialog;
    std::string assetBundleRootPath;
    std::string assetBundleFullPath;
    const std::string assetBundleInfo = "AssetBundleInfo.txt";
    std::string downloadFullURL;
    std::vector<std::string> assetBundleNames;
    int selectBookNum = 0;
    int iniVer = 1;
    int localVersion = 0;
    int newVersion = 0;
    engine::Ref<engine::ProgressBar> downLoadSlider;
    engine::Ref<engine::Text> downloadText;
    BookItemHooks* bookState_Controller = nullptr;
    BookItemState oldBookState = BookItemState::NoDownLoad;
    bool isUseUpdatePopup = true;
    bool isCameraClick = false;

    static constexpr const char* kTaskName = "AssetBundle_Download";
    static constexpr const char* kInfoTaskName = "AssetBundleInfo_Download";
    // The info file is held to the whole-answer bound of the service's small answers, so
    // that one trickling in never keeps the shelf covered; a test may shorten it.
    long infoTimeLimitSeconds = engine::WebClient::kSmallAnswer.timeLimitSeconds;
    static constexpr const char* kNoSpace = "저장 공간이 부족합니다.";
    // The bytes free where the pack is gathered; the file system's own figure unless a test
    // stands in for it.
    std::function<std::uintmax_t(const std::string& folder)> freeSpace;

protected:
    void start() override;
    void onDestroy() override;

    // One book's check; the caller has shown the cover and stopped swipes.
    void check(int slot, engine::ProgressBar* bar, engine::Text* label, BookItemHooks* item, bool camera);
    // The pack's web folder for a book slot.
    virtual std::string packFolderUrl(int slot) = 0;
    // The saved version is the server's: nothing to fetch.
    virtual void onCurrent() = 0;
    // Just before the question whether to fetch a newer pack.
    virtual void beforeAsking() {}
    virtual void StartAssetBundleDownLoad() = 0;
    // Every file has arrived, the pack is in place and its version saved.
    virtual void onSuccess() = 0;
    // After the immediate restore of a failed request.
    virtual void afterRestore() {}

    void startBundleTask();
    void playSound(const char* key);
    // Hides the cover and lets the shelf swipe again: the request is over.
    void releaseShelf();
    void saveVersion();
    bool NetworkChecking();

private:
    engine::Task AssetBundleInfo_Download();
    engine::Task AssetBundle_Download();
    // How fetching one bundle file ended.
    enum class Fetch { Arrived, NetworkLost, Failed, NotStored, NoSpace };
    engine::Task fetchBundle(std::size_t index, Fetch& outcome);
    // A file an earlier request kept as whole: still its size and hash.
    bool stillWhole(const std::string& name, const PackInfo::FileCheck* check);
    bool enoughSpace();
    std::uintmax_t freeBytes();
    void refuseForSpace(std::uint64_t needed, std::uintmax_t free);
    // The bar over the whole pack: bytes when the sizes are known, else files; never back.
    void showProgress(std::size_t index, float fileProgress, std::uint64_t fileBytes);
    static const char* messageFor(Fetch outcome);
    void decide();
    void restore();
    // The bar shows only while the book's files come.
    void hideBar();
    bool readInfoFile();
    bool movePackIn();
    bool storedAsDownloaded() const;
    // Sets the book's downloaded flag and commits the store at once.
    void storeDownloaded(bool downloaded);
    void discardStaging();
    void tidyStaging();
    // A first download given up leaves no book folder: the one its request made goes while
    // it is still empty (the pack is gathered beside it and moved in only when whole).
    void removeUnusedBookFolder();
    std::string infoUrl();
    void showDialog(const std::string& message, std::function<void()> action);

    std::string stagingPath_;
    bool madeBookFolder_ = false;  // this request made the book folder
    std::unique_ptr<PackStaging> staging_;
    PackInfo pack_;
    std::uint64_t totalBytes_ = 0;  // 0 when the info file gives no sizes
    std::uint64_t bytesDone_ = 0;   // of the files done
    float barValue_ = 0;
    std::uint64_t spaceNeeded_ = 0;
    std::uintmax_t spaceFree_ = 0;
};
