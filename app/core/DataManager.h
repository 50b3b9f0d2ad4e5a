#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/AppVersion.h"
#include "app/core/ScreenHold.h"
#include "app/core/WWWHelper.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/platform/NativeDialog.h"
#include "engine/platform/PlatformKind.h"

// The app manager: the one object that lives from the start scene to the end of the
// process. It owns the book catalogue and the settings mirrors, runs the start-up
// (permissions, version check, book list, shelf), owns the quit popup and the cover
// overlay, turns the back key into the quit popup and applies the mute setting.
class DataManager : public engine::Component {
public:
    static constexpr int kBookCount = 10;
    using Callback = WWWHelper::Callback;
    using Parameters = WWWHelper::Parameters;

    // One value for the whole process.
    static engine::Ref<DataManager> current;
    static bool isBack;
    static bool isDupge;
    static bool isAutoRotation;
    static std::string currentTracker;
    static std::map<std::string, std::string> videoNameDic;
    static const std::string APP_NAME;
    static int partNum;
    // The page whose content the camera opened last: held back while it stays in view.
    static std::string openedPage;

    engine::AudioClipPtr btn;
    engine::Ref<engine::AudioSource> audio;
    std::string projectFolder;
    std::string webFileAddress;
    std::string nextSceneName;
    bool isMute = false;
    bool isInit = false;
    engine::Ref<engine::GameObject> BackPopup;
    engine::Ref<engine::GameObject> DupgePopup;
    // The picture of the screen that a move holds until the next scene is in place.
    engine::Ref<ScreenHold> screenHold;
    std::shared_ptr<engine::NativeDialog> dialog;
    engine::Ref<WWWHelper> helper;
    std::string postUrl;
    std::string marketURL;
    std::string currentVideoName;
    bool isArPopup = false;
    bool isNoticePopup = false;
    std::map<engine::PlatformKind, int> AppVer{{engine::PlatformKind::Android, AppVersion::kCode}, {engine::PlatformKind::IPhone, 6}};
    std::map<engine::PlatformKind, int> AppID{{engine::PlatformKind::Android, 2131}, {engine::PlatformKind::IPhone, 2132}};
    std::map<engine::PlatformKind, std::string> MarketURL{{engine::PlatformKind::Android, "market://details?id=kr.nura.science"},
                                                          {engine::PlatformKind::IPhone, "https://nura.example/ios/app/2132"}};
    std::string AppInfoURL;
    std::string AppServiceURL;
    std::array<std::string, kBookCount> subPath{};
    std::array<int, kBookCount> articleNo{3784, 3785, 3786, 3787, 3788, 3789, 3790, 3791, 3792, 3793};
    std::vector<int> bookUseList = std::vector<int>(kBookCount, 0);
    std::vector<int> bookVersionList = std::vector<int>(kBookCount, 0);
    std::vector<int> bookDownLoadList = std::vector<int>(kBookCount, 0);
    std::array<std::string, kBookCount> m_WebFileAddressArray{};

    // The two permissions the app cannot work without.
    static constexpr const char* kWritePermission = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* kCameraPermission = "android.permission.CAMERA";

    // The title art stays at least this long, with its hello, however quick the start-up.
    static constexpr double kTitleSeconds = 1.0;
    static constexpr const char* kTitleClip = "TitleSnd";

    // The web service's host when neither the command line nor NURA_SERVICE names one.
    static constexpr const char* kDefaultService = "http://127.0.0.1:8080";

    void SetBackPopupVisible(bool visible);
    void SetDupgePopupVisible(bool visible);
    void RotaionSetting(bool autoRotation);
    void BtnSnd();

    void GoToLoad(const std::string& scene);
    // A move through GoToLoad has started and its last scene is not in place yet.
    bool isMoving() const;
    void StartNextScene();
    const std::string& GetCurrentSceneName() const { return nextSceneName; }

    void versionCheck();
    void OnVersionCheckRequest(int id, engine::WebRequest& request, const Parameters& parameters);
    void BookListCheck();
    void OnBookListCheckRequest(int id, engine::WebRequest& request, const Parameters& parameters);
    void OnMessageClose_BookListCheck();

    void ServerGetURL(const std::string& url, int id, Callback action, Parameters parameters);
    // Of the manager's interface, beside ServerGetURL; nothing in this build posts.
    void ServerPost(int id, const WWWHelper::FormFields& data, Callback action, Parameters parameters);
    void ServerPostURL(const std::string& url, int id, const WWWHelper::FormFields& data, Callback action, Parameters parameters);
    void OnHttpRequest(int id, engine::WebRequest& request, const Callback& action, const Parameters& parameters);

    void SaveIsMute_PP(bool value);
    bool LoadIsMute_PP();
    void SaveIsArPopup_PP(bool value);
    bool LoadIsArPopup_PP();
    void SaveIsNoticePopup_PP(bool value);
    bool LoadIsNoticePopup_PP();
    void InitSave_PP();
    // Saves an integer array (the catalogue's) under a preferences key, as compact JSON.
    void SaveList_PP(const char* key, const std::vector<int>& list) { saveList(key, list); }
    bool LoadInitSave_PP();

    static int IntParseFast(const std::string& value);
    // The video of each page picture: 51 rows.
    static std::map<std::string, std::string> VideoNames();
    static int roundFn(float value);
    // True when a user-interface raycast at the screen point hits at least one element.
    static bool IsUGUIHit(engine::Engine& engine, engine::Vec2 point);

    // Clears the process-wide values, for a new run in the same process (tests).
    static void ResetStatics();

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    bool bothPermissionsGranted();
    void continueWithPermissions();
    engine::Task PermissionCheck();
    engine::Task LoadSceneTask(std::string scene);
    engine::Task HoldTitle(double seconds);
    // The shelf, or the content a run was asked to open.
    void openNextScene();
    void findPopups();
    void listenToRequests();
    void loadSavedState();
    bool storeIsSetUp();
    // The version the service names, when it names one: a newer one sends the user to the store.
    void decideOnVersion(std::optional<long long> serverVersion);
    void showUpdateDialog();
    void quitToMarket();
    // The load rule of a stored boolean: absent or empty keeps the mirror.
    bool loadBool(const char* key, bool& mirror);
    void saveBool(const char* key, bool value, bool& mirror);
    void saveList(const char* key, const std::vector<int>& list);
    void loadList(const char* key, std::vector<int>& list);
    void logCatalogue();

    // The move under way: what GoToLoad loads and the target it was asked with.
    std::string movingTo_;
    std::string movingNext_;
    WWWHelper::SubscriptionId subscription_ = 0;
    bool contentOpened_ = false;
    double titleShownAt_ = 0;
};
