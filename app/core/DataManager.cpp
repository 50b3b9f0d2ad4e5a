#include "app/core/DataManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/ar/Tracker_Matching.h"
#include "app/core/PrefsValues.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonParse.h"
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
std::map<std::string, std::string> DataManager::videoNameDic = DataManager::VideoNames();
const std::string DataManager::APP_NAME = "NURA과학";
int DataManager::partNum = 1;

namespace {

using engine::PlatformKind;

// "Version" and "ArticleNo": a JSON number, or a text that holds a decimal integer;
// anything else counts as 0.
long long readInteger(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        double d = value.get<double>();
        return std::isfinite(d) && std::fabs(d) < 9e18 ? static_cast<long long>(d) : 0;
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        long long parsed = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        return ec == std::errc() && end == text.data() + text.size() ? parsed : 0;
    }
    return 0;
}

int toInt(long long value) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(value);
}

// A text field of a book-list item; a missing field, or one that is not text, reads as none.
std::string readText(const nlohmann::json& item, const char* key) {
    auto it = item.find(key);
    return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "use": true for true or "true" in any letter case; false for false, "false", an empty
// text, null or a missing field; any other value counts as true.
bool readUse(const nlohmann::json& item) {
    auto it = item.find("use");
    if (it == item.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        if (text.empty()) return false;
        auto parsed = PrefsValues::parseBool(text);
        return parsed.value_or(true);
    }
    return true;
}

std::string listText(const std::vector<int>& list) { return PrefsValues::intArrayText(list); }

// What a version answer says. Unreadable: the request failed, the answer is empty (no
// problem to say) or it is no JSON; NotAnObject: JSON of another kind; Object: the store
// link it gives ("" for none) and the version it names, if it names one.
struct VersionAnswer {
    enum class Kind { Unreadable, NotAnObject, Object };
    Kind kind = Kind::Unreadable;
    std::string problem;
    std::string storeLink;
    std::optional<long long> version;
};

VersionAnswer readVersionAnswer(const engine::WebRequest& request) {
    VersionAnswer answer;
    if (request.failed()) {
        answer.problem = "version check failed: " + request.error();
        return answer;
    }
    if (request.text().empty()) return answer;
    auto parsed = engine::parseJson(request.text());
    if (!parsed.ok()) {
        answer.problem = "version answer is not JSON (" + parsed.error + ")";
        return answer;
    }
    if (!parsed.value.is_object()) {
        answer.kind = VersionAnswer::Kind::NotAnObject;
        answer.problem = "version answer is " + engine::jsonKind(parsed.value) +
                         ", not an object: " + engine::excerpt(request.text(), 100);
        return answer;
    }
    answer.kind = VersionAnswer::Kind::Object;
    answer.storeLink = readText(parsed.value, "upDataURL");
    if (parsed.value.contains("Version")) answer.version = readInteger(parsed.value["Version"]);
    return answer;
}

// The book list of an answer, or null with the problem said.
nlohmann::json readBookList(const engine::WebRequest& request, std::string& problem) {
    if (request.failed()) {
        problem = request.error();
        return {};
    }
    if (request.text().empty()) {
        problem = "an empty answer";
        return {};
    }
    auto parsed = engine::parseJson(request.text());
    if (!parsed.ok()) problem = "not JSON: " + parsed.error;
    else if (!parsed.value.is_array()) problem = "not a JSON array but " + engine::jsonKind(parsed.value);
    return parsed.value;
}

}  // namespace

void DataManager::ResetStatics() {
    current.reset();
    isBack = isDupge = isAutoRotation = false;
    currentTracker.clear();
    videoNameDic = VideoNames();
    partNum = 1;
}

// Set-up: runs when the start scene is built, before any other controller of it starts.
void DataManager::awake() {
    projectFolder = "qel";
    marketURL = MarketURL[PlatformKind::Android];
    std::string service = engine().setting("service", kDefaultService);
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
    current = this;
    listenToRequests();
    loadSavedState();
    engine().screen().setSleepTimeout(engine::SleepTimeout::NeverSleep);
}

void DataManager::findPopups() {
    for (engine::GameObject* child : gameObject().children()) {
        if (child->name() == "BackCanvas") BackPopup = child;
        if (child->name() == "DupgeCanvas") DupgePopup = child;
    }
}

void DataManager::listenToRequests() {
    engine::Ref<DataManager> self(this);
    subscription_ = helper->subscribe([self](int id, engine::WebRequest& request, const Callback& action,
                                             const Parameters& parameters) {
        if (self) self->OnHttpRequest(id, request, action, parameters);
    });
}

void DataManager::loadSavedState() {
    if (LoadInitSave_PP()) {
        loadList("bookUse", bookUseList);
        loadList("bookVersion", bookVersionList);
        loadList("bookDownLoad", bookDownLoadList);
    } else {
        InitSave_PP();
    }
}

void DataManager::onDestroy() {
    // A manager that is gone must not hear of requests any more.
    if (helper && subscription_) helper->unsubscribe(subscription_);
    subscription_ = 0;
}

// The start-up decision, once, when the surviving manager starts.
void DataManager::start() {
    audio = getComponent<engine::AudioSource>();
    if (bothPermissionsGranted()) continueWithPermissions();
    else startTask("PermissionCheck", PermissionCheck());
    RotaionSetting(false);
}

bool DataManager::bothPermissionsGranted() {
    return engine().permissions().isGranted(kWritePermission) && engine().permissions().isGranted(kCameraPermission);
}

void DataManager::continueWithPermissions() {
    if (engine().network().reachability() != engine::Reachability::NotReachable) versionCheck();
    else OnMessageClose_BookListCheck();
}

engine::Task DataManager::PermissionCheck() {
    int step = 0;
    for (;;) {
        if (bothPermissionsGranted()) {
            continueWithPermissions();
            co_return;
        }
        if (step == 0) {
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
    if (!isBack && engine().input().getKeyDown(engine::Key::Escape)) SetBackPopupVisible(true);
    engine().audio().setListenerVolume(isMute ? 0.0f : 1.0f);
    gameObject().setAsLastSibling();
}

void DataManager::SetBackPopupVisible(bool visible) {
    isBack = visible;
    if (BackPopup) BackPopup->setActive(visible);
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

void DataManager::BtnSnd() {
    if (audio && btn) audio->playOneShot(btn, 1.0f);
}

void DataManager::GoToLoad(const std::string& scene) {
    engine().log().info("GoToLoad : " + scene);
    SetDupgePopupVisible(true);
    startTask("LoadSceneTask", LoadSceneTask(scene));
}

engine::Task DataManager::LoadSceneTask(std::string scene) {
    engine().scenes().freeUnusedMemory();
    engine().log().info("loading " + scene);
    auto load = engine().scenes().loadSceneAsync(scene, engine::SwitchOver::Held);
    if (!load) co_return;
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

void DataManager::StartNextScene() {
    // A run asked to open a book's content goes there once, in place of the shelf.
    std::string content = engine().setting("open_content");
    if (!content.empty() && !contentOpened_) {
        contentOpened_ = true;
        partNum = std::clamp(std::atoi(engine().setting("open_book", "1").c_str()), 1, kBookCount);
        nextSceneName = content;
        return GoToLoad(projectFolder + "_Contaner");
    }
    engine().scenes().loadScene(projectFolder + "_Main");
}

void DataManager::versionCheck() {
    int version = AppVer[PlatformKind::Android];
    int id = AppID[PlatformKind::Android];
    engine().log().info("app version " + std::to_string(version) + ", app id " + std::to_string(id));
    engine::Ref<DataManager> self(this);
    current->ServerGetURL(AppInfoURL + std::to_string(id), 1,
                          [self](int requestId, engine::WebRequest& request, const Parameters& parameters) {
                              if (self) self->OnVersionCheckRequest(requestId, request, parameters);
                          },
                          {});
}

void DataManager::OnVersionCheckRequest(int id, engine::WebRequest& request, const Parameters&) {
    VersionAnswer answer = readVersionAnswer(request);
    if (answer.kind == VersionAnswer::Kind::Unreadable) {
        if (!answer.problem.empty()) engine().log().warning(answer.problem);
        BookListCheck();
        return;
    }
    if (id != 1) return;
    if (answer.kind == VersionAnswer::Kind::NotAnObject) {
        engine().log().warning(answer.problem);
        BookListCheck();
        return;
    }
    if (!answer.storeLink.empty()) marketURL = answer.storeLink;
    decideOnVersion(answer.version);
}

void DataManager::decideOnVersion(std::optional<long long> serverVersion) {
    if (!serverVersion || AppVer[PlatformKind::Android] >= *serverVersion) {
        BookListCheck();
        return;
    }
    if (!engine::isDevice(engine().platform())) {
        engine().log().info("a newer app exists: " + marketURL);
        quitToMarket();
        return;
    }
    showUpdateDialog();
}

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
    std::string problem;
    nlohmann::json list = readBookList(request, problem);
    if (!problem.empty()) {
        engine().log().warning("book list unavailable (" + problem + "); the shelf opens with the stored catalogue");
        OnMessageClose_BookListCheck();
        return;
    }
    if (id != 2) return;
    if (list.size() > kBookCount)
        engine().log().warning("book list has " + std::to_string(list.size()) + " items; items after the tenth are ignored");
    for (std::size_t i = 0; i < list.size() && i < kBookCount; ++i) {
        const auto& item = list[i];
        if (!item.is_object()) {
            engine().log().warning("book list item " + std::to_string(i) + " is not an object; its slot keeps its values");
            continue;
        }
        webFileAddress = readText(item, "Url");
        m_WebFileAddressArray[i] = webFileAddress;
        subPath[i] = readText(item, "Path");
        articleNo[i] = toInt(item.contains("ArticleNo") ? readInteger(item["ArticleNo"]) : 0);
        bookUseList[i] = readUse(item) ? 1 : 0;
    }
    saveList("bookUse", bookUseList);
    OnMessageClose_BookListCheck();
}

void DataManager::OnMessageClose_BookListCheck() {
    logCatalogue();
    StartNextScene();
}

void DataManager::logCatalogue() {
    engine().log().info("bookUse " + listText(bookUseList) + " bookVersion " + listText(bookVersionList) +
                        " bookDownLoad " + listText(bookDownLoadList));
}

void DataManager::ServerGetURL(const std::string& url, int id, Callback action, Parameters parameters) {
    helper->get(id, url, std::move(action), std::move(parameters));
}

void DataManager::ServerPost(int id, const WWWHelper::FormFields& data, Callback action, Parameters parameters) {
    helper->post(id, postUrl, data, std::move(action), std::move(parameters));
}

void DataManager::ServerPostURL(const std::string& url, int id, const WWWHelper::FormFields& data, Callback action,
                                Parameters parameters) {
    helper->post(id, url, data, std::move(action), std::move(parameters));
}

void DataManager::OnHttpRequest(int id, engine::WebRequest& request, const Callback& action,
                                const Parameters& parameters) {
    if (action) action(id, request, parameters);
}

bool DataManager::loadBool(const char* key, bool& mirror) { return PrefsValues::loadBool(engine().prefs(), engine().log(), key, mirror); }

void DataManager::saveBool(const char* key, bool value, bool& mirror) { PrefsValues::saveBool(engine().prefs(), key, value, mirror); }

void DataManager::saveList(const char* key, const std::vector<int>& list) {
    engine().prefs().setString(key, PrefsValues::intArrayText(list));
}

void DataManager::loadList(const char* key, std::vector<int>& list) {
    if (!engine().prefs().hasKey(key)) {
        engine().log().warning(std::string("stored ") + key + " is missing; the catalogue keeps " + listText(list));
        return;
    }
    std::string text = engine().prefs().getString(key);
    auto stored = PrefsValues::parseIntArray(text);
    if (!stored) {
        engine().log().warning(std::string("stored ") + key + " '" + engine::excerpt(text) +
                               "' is not an array of integers; the catalogue keeps " +
                               listText(list));
        return;
    }
    if (stored->size() != kBookCount) {
        engine().log().warning(std::string("stored ") + key + " has " + std::to_string(stored->size()) +
                               " entries; the catalogue uses ten, the missing ones 0");
        stored->resize(kBookCount, 0);
    }
    list = *stored;
}

void DataManager::SaveIsMute_PP(bool value) { saveBool("IsMute", value, isMute); }
bool DataManager::LoadIsMute_PP() { return loadBool("IsMute", isMute); }
void DataManager::SaveIsArPopup_PP(bool value) { saveBool("IsArPopup", value, isArPopup); }
bool DataManager::LoadIsArPopup_PP() { return loadBool("IsArPopup", isArPopup); }
void DataManager::SaveIsNoticePopup_PP(bool value) { saveBool("IsNoticePopup", value, isNoticePopup); }
bool DataManager::LoadIsNoticePopup_PP() { return loadBool("IsNoticePopup", isNoticePopup); }
bool DataManager::LoadInitSave_PP() { return loadBool("IsInit", isInit); }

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

std::map<std::string, std::string> DataManager::VideoNames() {
    // Each page's video is named after its page; the sample page plays book 1's fourth.
    std::map<std::string, std::string> names{{"qel_000_03_3D", "qel_031_04_3D_2M"}};
    for (const auto& [book, row] : Tracker_Matching::names())
        for (const auto& [target, name] : row) names[name] = name + "_2M";
    return names;
}

int DataManager::IntParseFast(const std::string& value) {
    // No sign, no check and no limit: the sum wraps in 32 bits.
    std::uint32_t result = 0;
    for (unsigned char c : value) result = result * 10u + (static_cast<std::uint32_t>(c) - 48u);
    return static_cast<int>(result);
}

int DataManager::roundFn(float value) {
    double fivePlaces = std::round(static_cast<double>(value) * 1e5) / 1e5;
    double rounded = std::nearbyint(fivePlaces);  // halves to the even neighbour
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(rounded);
}

bool DataManager::IsUGUIHit(engine::Engine& engine, engine::Vec2 point) {
    return !engine::UiRaycaster::raycastAll(engine, point).empty();
}
