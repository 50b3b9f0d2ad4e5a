/*
 * Takes the app from its start scene to the shelf and then carries its shared state. The one
 * surviving manager loads the stored settings and catalogue, waits for two permissions, asks the
 * service for the app version and then for the book list, and opens the next scene. An unreachable
 * network or an unreadable answer does not stop this: the shelf opens with the stored catalogue.
 * Answers come back through the helper's subscription, which runs the callback given with the
 * request. Later moves between scenes go through GoToLoad, which admits one at a time.
 */
#include "app/core/DataManager.h"

#include "engine/storage/Resources.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/pages/PageNames.h"
#include "app/core/PrefsValues.h"
#include "app/core/ServiceAnswers.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/net/Network.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "engine/platform/Permissions.h"
#include "engine/platform/PlatformKind.h"
#include "engine/platform/Screen.h"
#include "engine/platform/UrlOpener.h"
#include "engine/storage/PrefsStore.h"
#include "engine/ui/UiRaycaster.h"

engine::Ref<DataManager> DataManager::current;
bool DataManager::isBack = false;
bool DataManager::isDupge = false;
bool DataManager::isAutoRotation = false;
std::string DataManager::currentTracker;
// Filled while statics are initialized, so PageNames::videos must not lean on globals of other
// source files, whose initialization may come later.
std::map<std::string, std::string> DataManager::videoNameDic = DataManager::VideoNames();
const std::string DataManager::APP_NAME = "NURA과학";
int DataManager::partNum = 1;
std::string DataManager::openedPage;

namespace {

using engine::PlatformKind;

std::string listText(const std::vector<int>& list) { return PrefsValues::intArrayText(list); }

}  // namespace

// Statics outlive an engine instance, so each mutable one defined above gets its initial value
// back. A new static needs its own line here, or a later run in the same process inherits the old
// value.
void DataManager::ResetStatics() {
    current.reset();
    isBack = isDupge = isAutoRotation = false;
    currentTracker.clear();
    videoNameDic = VideoNames();
    partNum = 1;
    openedPage.clear();
}

// Set-up: runs when the start scene is built, before any other controller of it starts.
void DataManager::awake() {
    // Scene names are built on this prefix, as in "qel_Main" and "qel_Loading", so it must match
    // the names of the scenes.
    projectFolder = "qel";
    marketURL = MarketURL[PlatformKind::Android];
    std::string service = engine().setting("service", kDefaultService);
    // Both addresses end at the query key; the app id is appended when the request is made.
    AppInfoURL = service + "/service/version.aspx?appid=";
    AppServiceURL = service + "/service/list_cdn.aspx?appid=";
    findPopups();
    helper = &WWWHelper::Instance(engine());

    // A second manager (the start scene loaded again) leaves before it touches anything.
    if (current && current.get() != this) {
        engine().log().info("DataManager: another manager is in charge; this one leaves");
        engine().destroy(gameObject());
        return;
    }
    engine().scenes().keepAcrossLoads(gameObject());
    // Set before start runs, because versionCheck and BookListCheck send their requests through
    // current.
    current = this;
    listenToRequests();
    loadSavedState();
    engine().screen().setSleepTimeout(engine::SleepTimeout::NeverSleep);
}

void DataManager::findPopups() {
    // Wired by child name: a renamed canvas leaves its member unset, and the null tests at each
    // use then skip it without an error.
    for (engine::GameObject* child : gameObject().children()) {
        if (child->name() == "BackCanvas") BackPopup = child;
        if (child->name() == "DupgeCanvas") DupgePopup = child;
        if (child->name() == "HoldCanvas") screenHold = child->getComponent<ScreenHold>();
    }
}

void DataManager::listenToRequests() {
    engine::Ref<DataManager> self(this);
    // An answer arrives with the action that was given when it was asked for, and OnHttpRequest
    // runs that action. The lambda holds a Ref and tests it, so an answer that comes after this
    // manager has gone is dropped.
    subscription_ = helper->subscribe([self](int id, engine::WebRequest& request, const Callback& action, const Parameters& parameters) {
        if (self) self->OnHttpRequest(id, request, action, parameters);
    });
}

void DataManager::loadSavedState() {
    if (LoadInitSave_PP() || storeIsSetUp()) {
        // Set by hand because the storeIsSetUp route is taken just when the stored flag did not
        // load as true.
        isInit = true;
        loadList("bookUse", bookUseList);
        loadList("bookVersion", bookVersionList);
        loadList("bookDownLoad", bookDownLoadList);
    } else {
        InitSave_PP();
    }
}

// The first-run state would overwrite the catalogue with zeros, so a store that holds any
// readable sign of an earlier start counts as set up: an "IsInit" of any text, or a
// catalogue array that reads cleanly.
bool DataManager::storeIsSetUp() {
    engine::PrefsStore& prefs = engine().prefs();
    std::string isInitText = prefs.getString("IsInit");
    // An IsInit of blanks alone is no mark, just as an empty one is none.
    bool marked = !PrefsValues::trimmed(isInitText).empty();
    bool catalogued = false;
    // One readable array is enough. The hasKey test keeps a missing key from counting, whatever
    // the parser makes of its text.
    for (const char* key : {"bookUse", "bookVersion", "bookDownLoad"})
        catalogued = catalogued || (prefs.hasKey(key) && PrefsValues::parseIntArray(prefs.getString(key)));
    if (!marked && !catalogued) return false;
    engine().log().warning("stored IsInit '" + engine::excerpt(isInitText) +
                           "' is not True, but the store has been set up; its catalogue is kept");
    return true;
}

void DataManager::onDestroy() {
    // A manager that is gone must not hear of requests any more.
    if (helper && subscription_) helper->unsubscribe(subscription_);
    subscription_ = 0;
}

// The start-up decision, once, when the surviving manager starts.
void DataManager::start() {
    audio = getComponent<engine::AudioSource>();
    // Taken before the permissions and requests, so the time they use counts towards the title's
    // stay in StartNextScene.
    titleShownAt_ = engine().time().time();
    if (auto hello = engine().resources().clip(kTitleClip); audio && hello) audio->playOneShot(hello, 1.0f);
    if (bothPermissionsGranted()) continueWithPermissions();
    else startTask("PermissionCheck", PermissionCheck());
    RotaionSetting(false);
}

bool DataManager::bothPermissionsGranted() {
    return engine().permissions().isGranted(kWritePermission) && engine().permissions().isGranted(kCameraPermission);
}

// Offline, both requests are skipped and the shelf opens with what loadSavedState read.
void DataManager::continueWithPermissions() {
    if (engine().network().reachability() != engine::Reachability::NotReachable) versionCheck();
    else OnMessageClose_BookListCheck();
}

// Polls once a frame: step 0 asks for writing until it is granted, step 1 does the same for the
// camera. The requests bring no answer back, so a grant is seen only through isGranted on a later
// round. A refusal does not end the loop, and start-up goes no further until both are granted.
engine::Task DataManager::PermissionCheck() {
    int step = 0;
    for (;;) {
        if (bothPermissionsGranted()) {
            continueWithPermissions();
            co_return;
        }
        if (step == 0) {
            // When writing is already granted, step becomes 1 here and the camera is asked for in
            // the same frame.
            if (!engine().permissions().isGranted(kWritePermission)) engine().permissions().requestWithoutAnswer(kWritePermission);
            else step = 1;
        }
        if (step == 1) {
            if (!engine().permissions().isGranted(kCameraPermission)) engine().permissions().requestWithoutAnswer(kCameraPermission);
            else step = 2;
        }
        co_await engine::nextFrame();
    }
}

void DataManager::update() {
    // The isBack test keeps a second press from opening the popup again; the press does not close
    // it either.
    if (!isBack && engine().input().getKeyDown(engine::Key::Escape)) SetBackPopupVisible(true);
    // Set each frame, so a change of isMute is heard from the next update without its caller
    // touching the audio system.
    engine().audio().setListenerVolume(isMute ? 0.0f : 1.0f);
    // Repeated each frame because siblings added later would otherwise come after this object and
    // its canvases.
    gameObject().setAsLastSibling();
}

void DataManager::SetBackPopupVisible(bool visible) {
    // Opening and closing must both come through here: changing isBack or the canvas alone would
    // leave the scene switch-overs held, or not held, against what is shown.
    isBack = visible;
    if (BackPopup) BackPopup->setActive(visible);
    // Nothing moves on behind the question: a found page, a video's end or a load changes
    // the screen only once it is answered.
    engine().scenes().holdSwitchOvers(visible);
    engine().trace().emit("quit_popup", {{"shown", visible}});
}

void DataManager::SetDupgePopupVisible(bool visible) {
    isDupge = visible;
    if (DupgePopup) DupgePopup->setActive(visible);
    engine().trace().emit("overlay", {{"shown", visible}});
}

void DataManager::RotaionSetting(bool autoRotation) {
    isAutoRotation = autoRotation;
    engine::Screen& screen = engine().screen();
    if (autoRotation) {
        screen.setAutoRotation({true, true, true, true});
        screen.setOrientation(engine::ScreenOrientation::AutoRotation);
    } else if (engine::isPortrait(screen.orientation())) {
        // Already upright: it stays as it is, upside-down included.
        screen.setOrientation(screen.orientation());
    } else {
        screen.setOrientation(engine::ScreenOrientation::Portrait);
    }
}

// Stays silent when the audio source or the clip is missing.
void DataManager::BtnSnd() {
    if (audio && btn) audio->playOneShot(btn, 1.0f);
}

void DataManager::GoToLoad(const std::string& scene) {
    // One move at a time: two asked in the same moment (a video's end and a home press)
    // would each hold a load, and the one left behind would stop every later move. The
    // later one leaves the move under way as it was, its target included.
    if (isMoving()) {
        engine().log().warning("GoToLoad : " + scene + " ignored; a move to " + movingTo_ + " is under way");
        // Callers set nextSceneName before they call, so a refused move has already overwritten
        // it. If a move with next scene X is under way and a second caller has put Y there, this
        // puts X back.
        nextSceneName = movingNext_;
        return;
    }
    engine().log().info("GoToLoad : " + scene);
    movingTo_ = scene;
    // Kept as the value to restore when another move is asked for during this one.
    movingNext_ = nextSceneName;
    if (screenHold) screenHold->hold(projectFolder + "_Loading");
    SetDupgePopupVisible(true);
    startTask("LoadSceneTask", LoadSceneTask(scene));
}

// From the move's start until its last scene is in place: the manager's load, the loading
// scene and its own load.
bool DataManager::isMoving() const {
    const engine::SceneManager& scenes = engine().scenes();
    // LoadSceneTask keeps running until it has hidden the cover, so for scenes other than the
    // loading and container ones no second move slips in between the load's end and that step.
    return isTaskRunning("LoadSceneTask") || scenes.isLoading() || scenes.activeSceneName() == projectFolder + "_Loading";
}

engine::Task DataManager::LoadSceneTask(std::string scene) {
    engine().scenes().freeUnusedMemory();
    engine().log().info("loading " + scene);
    auto load = engine().scenes().loadSceneAsync(scene, engine::SwitchOver::Held);
    if (!load) co_return;
    // Waits for the held mark and not for isDone, because the switch-over is allowed only after
    // this loop.
    while (load->progress() < engine::SceneLoad::kHeldProgress) {
        engine().log().info(scene + " progress " + std::to_string(load->progress()));
        co_await engine::nextFrame();
    }
    load->setAllowSwitchOver(true);
    // The loading and container scenes hide the cover themselves once they are ready. Any
    // other scene opened this way (the shelf, from a home button) has nobody to do it, so
    // it is hidden here as soon as that scene is in place, and the shelf takes touches.
    if (scene == projectFolder + "_Loading" || scene == projectFolder + "_Contaner") co_return;
    auto switchedOver = engine::until([load] { return load->isDone(); });
    co_await switchedOver;
    SetDupgePopupVisible(false);
}

// The stay's end opens the next scene itself: the clock's time read again then may fall a
// rounding short of the stay, and a second look at it would wait for a task already done.
engine::Task DataManager::HoldTitle(double seconds) {
    co_await engine::seconds(seconds);
    openNextScene();
}

void DataManager::StartNextScene() {
    // The title art stays a moment with its hello, however quick the start-up was.
    double shown = engine().time().time() - titleShownAt_;
    if (shown < kTitleSeconds) {
        // With 1.2 seconds gone, the task waits kTitleSeconds - 1.2. A second call during the wait
        // starts no second timer, so the next scene is opened once.
        if (!isTaskRunning("HoldTitle")) startTask("HoldTitle", HoldTitle(kTitleSeconds - shown));
        return;
    }
    openNextScene();
}

void DataManager::openNextScene() {
    // A run asked to open a book's content goes there once, in place of the shelf.
    std::string content = engine().setting("open_content");
    // The setting stays for the whole run; the flag makes a later call go on to the shelf.
    if (!content.empty() && !contentOpened_) {
        contentOpened_ = true;
        // Book numbers count from 1, slots from 0. Text that is no number reads as 0 and becomes
        // 1, and a number above kBookCount becomes kBookCount.
        partNum = std::clamp(std::atoi(engine().setting("open_book", "1").c_str()), 1, kBookCount);
        // Set before GoToLoad, which copies it as the target of the move.
        nextSceneName = content;
        return GoToLoad(projectFolder + "_Contaner");
    }
    if (screenHold) screenHold->hold(projectFolder + "_Loading");
    engine().scenes().loadScene(projectFolder + "_Main");
}

void DataManager::versionCheck() {
    int version = AppVer[PlatformKind::Android];
    int id = AppID[PlatformKind::Android];
    engine().log().info("app version " + std::to_string(version) + ", app id " + std::to_string(id));
    engine::Ref<DataManager> self(this);
    // The ids 1 and 2 tell the version answer from the book-list answer, and each handler checks
    // for its own. The Android app id and version are used whatever platform this runs on.
    current->ServerGetURL(AppInfoURL + std::to_string(id), 1,
                          [self](int requestId, engine::WebRequest& request, const Parameters& parameters) {
                              if (self) self->OnVersionCheckRequest(requestId, request, parameters);
                          },
                          {});
}

void DataManager::OnVersionCheckRequest(int id, engine::WebRequest& request, const Parameters&) {
    auto answer = ServiceAnswers::readVersion(request);
    // Start-up does not depend on this answer: one that cannot be read, or is no object, leads to
    // the book list as if the app were current.
    if (answer.kind == ServiceAnswers::Version::Kind::Unreadable) {
        if (!answer.problem.empty()) engine().log().warning(answer.problem);
        BookListCheck();
        return;
    }
    if (id != 1) return;
    if (answer.kind == ServiceAnswers::Version::Kind::NotAnObject) {
        engine().log().warning(answer.problem);
        BookListCheck();
        return;
    }
    // Taken over before the decision, which may open marketURL at once.
    if (!answer.storeLink.empty()) marketURL = answer.storeLink;
    decideOnVersion(answer.version);
}

void DataManager::decideOnVersion(std::optional<long long> serverVersion) {
    // A missing server version counts as current. With app code 12, a server version of 11 or 12
    // goes on to the book list and 13 asks for the update.
    if (!serverVersion || AppVer[PlatformKind::Android] >= *serverVersion) {
        BookListCheck();
        return;
    }
    // Off a device no question is put: the market opens and the app quits at once.
    if (!engine::isDevice(engine().platform())) {
        engine().log().info("a newer app exists: " + marketURL);
        quitToMarket();
        return;
    }
    showUpdateDialog();
}

// No way out of this dialog leads on to the book list: one button and a dismissal quit, and the
// other button opens the market first and then quits.
void DataManager::showUpdateDialog() {
    engine::Ref<DataManager> self(this);
    dialog = engine().dialogs().create(APP_NAME, "새로운 업데이트가 있습니다.\n 마켓으로 이동 합니다.");
    dialog->addButton("종료", [self] {
        if (self) self->engine().quit();
    });
    dialog->addButton("확인", [self] {
        if (self) self->quitToMarket();
    });
    dialog->setDismissAction([self] {
        if (self) self->engine().quit();
    });
    dialog->show();
}

void DataManager::quitToMarket() {
    engine::openUrl(engine(), marketURL);
    engine().quit();
}

void DataManager::BookListCheck() {
    engine::Ref<DataManager> self(this);
    current->ServerGetURL(AppServiceURL + std::to_string(AppID[PlatformKind::Android]), 2,
                          [self](int requestId, engine::WebRequest& request, const Parameters& parameters) {
                              if (self) self->OnBookListCheckRequest(requestId, request, parameters);
                          },
                          {});
}

void DataManager::OnBookListCheckRequest(int id, engine::WebRequest& request, const Parameters&) {
    auto list = ServiceAnswers::readBookList(request);
    // Checked before any slot is written, so a failed answer leaves the lists in memory and in the
    // store as they were.
    if (!list.problem.empty()) {
        engine().log().warning("book list unavailable (" + list.problem + "); the shelf opens with the stored catalogue");
        OnMessageClose_BookListCheck();
        return;
    }
    if (id != 2) return;
    if (list.items.size() > kBookCount)
        engine().log().warning("book list has " + std::to_string(list.items.size()) + " items; items after the tenth are ignored");
    // A list of seven items fills slots 0 to 6, and slots 7 to 9 keep what they had.
    for (std::size_t i = 0; i < list.items.size() && i < kBookCount; ++i) {
        const auto& item = list.items[i];
        // The slot is skipped and not closed up, so the items after it keep their own index.
        if (!item) {
            engine().log().warning("book list item " + std::to_string(i) + " is not an object; its slot keeps its values");
            continue;
        }
        webFileAddress = item->url;
        m_WebFileAddressArray[i] = webFileAddress;
        subPath[i] = item->path;
        articleNo[i] = item->articleNo;
        bookUseList[i] = item->use ? 1 : 0;
    }
    // Of the values taken from the answer, this one alone is stored here. The version and download
    // lists are left alone, since the answer does not set them.
    saveList("bookUse", bookUseList);
    OnMessageClose_BookListCheck();
}

// Where the start-up paths meet, with a fresh list, a failed one or no network.
void DataManager::OnMessageClose_BookListCheck() {
    logCatalogue();
    StartNextScene();
}

void DataManager::logCatalogue() {
    engine().log().info("bookUse " + listText(bookUseList) + " bookVersion " + listText(bookVersionList) + " bookDownLoad " +
                        listText(bookDownLoadList));
}

// The action and parameters travel with the request and come back to OnHttpRequest.
void DataManager::ServerGetURL(const std::string& url, int id, Callback action, Parameters parameters) {
    helper->get(id, url, std::move(action), std::move(parameters));
}

// Differs from ServerPostURL in its address alone, which is the postUrl member.
void DataManager::ServerPost(int id, const WWWHelper::FormFields& data, Callback action, Parameters parameters) {
    helper->post(id, postUrl, data, std::move(action), std::move(parameters));
}

void DataManager::ServerPostURL(const std::string& url, int id, const WWWHelper::FormFields& data, Callback action, Parameters parameters) {
    helper->post(id, url, data, std::move(action), std::move(parameters));
}

void DataManager::OnHttpRequest(int id, engine::WebRequest& request, const Callback& action, const Parameters& parameters) {
    // A request may be sent without an action; its answer then ends here.
    if (action) action(id, request, parameters);
}

bool DataManager::loadBool(const char* key, bool& mirror) { return PrefsValues::loadBool(engine().prefs(), engine().log(), key, mirror); }

void DataManager::saveBool(const char* key, bool value, bool& mirror) { PrefsValues::saveBool(engine().prefs(), key, value, mirror); }

void DataManager::saveList(const char* key, const std::vector<int>& list) {
    engine().prefs().setString(key, PrefsValues::intArrayText(list));
}

// A missing or unreadable array leaves the list untouched, so the caller's current values act as
// the default.
void DataManager::loadList(const char* key, std::vector<int>& list) {
    if (!engine().prefs().hasKey(key)) {
        engine().log().warning(std::string("stored ") + key + " is missing; the catalogue keeps " + listText(list));
        return;
    }
    std::string text = engine().prefs().getString(key);
    auto stored = PrefsValues::parseIntArray(text);
    if (!stored) {
        engine().log().warning(std::string("stored ") + key + " '" + engine::excerpt(text) +
                               "' is not an array of integers; the catalogue keeps " + listText(list));
        return;
    }
    // Slots are indexed up to kBookCount without a size check of their own, so the list must leave
    // here with exactly that many entries. Three stored entries are filled up with seven zeros; of
    // twelve, the first ten stay.
    if (stored->size() != kBookCount) {
        engine().log().warning(std::string("stored ") + key + " has " + std::to_string(stored->size()) +
                               " entries; the catalogue uses ten, the missing ones 0");
        stored->resize(kBookCount, 0);
    }
    list = *stored;
}

// Each setting pairs a store key with its member in memory; its save and load must name the same
// pair, or the two drift apart.
void DataManager::SaveIsMute_PP(bool value) { saveBool("IsMute", value, isMute); }
bool DataManager::LoadIsMute_PP() { return loadBool("IsMute", isMute); }
void DataManager::SaveIsArPopup_PP(bool value) { saveBool("IsArPopup", value, isArPopup); }
bool DataManager::LoadIsArPopup_PP() { return loadBool("IsArPopup", isArPopup); }
void DataManager::SaveIsNoticePopup_PP(bool value) { saveBool("IsNoticePopup", value, isNoticePopup); }
bool DataManager::LoadIsNoticePopup_PP() { return loadBool("IsNoticePopup", isNoticePopup); }
bool DataManager::LoadInitSave_PP() { return loadBool("IsInit", isInit); }

// Zeros mean that no book is in use or downloaded. The lists, the IsInit mark and the mute setting
// are all set before the one save that commits them.
void DataManager::InitSave_PP() {
    std::vector<int> zeros(kBookCount, 0);
    saveList("bookUse", zeros);
    saveList("bookVersion", zeros);
    saveList("bookDownLoad", zeros);
    engine().prefs().setString("IsInit", "True");
    SaveIsMute_PP(false);
    engine().prefs().save();
    isInit = true;
}

std::map<std::string, std::string> DataManager::VideoNames() { return PageNames::videos(); }

int DataManager::IntParseFast(const std::string& value) {
    // No sign, no check and no limit: the sum wraps in 32 bits.
    std::uint32_t result = 0;
    // "123" goes 1, 12, 123, and empty text gives 0. In "-5" the minus sign counts as 45 - 48 =
    // -3, so the result is -25; "4294967297" wraps to 1. The unsigned type keeps the wrapping well
    // defined.
    for (unsigned char c : value) result = result * 10u + (static_cast<std::uint32_t>(c) - 48u);
    return static_cast<int>(result);
}

int DataManager::roundFn(float value) {
    // Rounding to five places first lets a value just short of a half count as the half: 3.499998
    // becomes 3.5 and then 4, where rounding it directly would give 3.
    double fivePlaces = std::round(static_cast<double>(value) * 1e5) / 1e5;
    // So 2.5 gives 2 and 3.5 gives 4, under the default rounding mode.
    double rounded = std::nearbyint(fivePlaces);  // halves to the even neighbour
    // Converting NaN, an infinity or a value outside int's range would be undefined, so these give
    // 0; 3e9 is one such value. NaN needs the isfinite test because both comparisons are false for
    // it.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(rounded);
}

// A hit on any one element is enough, and the engine passed in is the one searched.
bool DataManager::IsUGUIHit(engine::Engine& engine, engine::Vec2 point) { return !engine::UiRaycaster::raycastAll(engine, point).empty(); }
