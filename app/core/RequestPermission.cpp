/*
 * Gathers the wanted permissions and opens the start scene at once if all are granted; otherwise
 * it fills a popup, from which On_Check_Button starts asking. awake must fill WantedPermissions
 * before start checks it, and that list, mPermissionType, the texts and the refusal flags share
 * one index. wantedPermissions_Count is the cursor of the asking: a grant, a skip, a second
 * refusal under OneMoreAsk or a closed refusal dialog moves it on. RequestPermission_Check then
 * decides whether to ask, finish or stop.
 */
#include "app/core/RequestPermission.h"

#include <memory>

#include "app/core/AndroidPermissionCheckCallback.h"
#include "engine/core/Engine.h"
#include "engine/core/Verify.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/HostActivity.h"
#include "engine/platform/Permissions.h"
#include "engine/platform/PlatformKind.h"
#include "engine/platform/Screen.h"
#include "engine/storage/PrefsStore.h"

// The line after the switch is reached only by a value outside the enum, so a new PermissionType
// needs its own case here.
std::string RequestPermission::androidPermissionName(PermissionType type) {
    switch (type) {
        case PermissionType::Write: return "android.permission.WRITE_EXTERNAL_STORAGE";
        case PermissionType::Camera: return "android.permission.CAMERA";
        case PermissionType::Location: return "android.permission.ACCESS_FINE_LOCATION";
        case PermissionType::Mic: return "android.permission.RECORD_AUDIO";
        case PermissionType::Bluetooth: return "android.permission.BLUETOOTH";
    }
    NURA_VERIFY_NOT_REACHED();
}

void RequestPermission::awake() {
    engine::PrefsStore& prefs = engine().prefs();
    // The key marks a store that has been through this step. The wipe comes before the mark is
    // written: the other way round deleteAll would take the mark too, and the next start would
    // wipe the store again.
    if (!prefs.hasKey("IsPermissionSave")) {
        prefs.deleteAll();
        prefs.setString("IsPermissionSave", "F");
    }
    mPermissionType = _AndroidPermissionType;
    m_TitleText = _AndroidTitleText;
    m_ContentText = _AndroidContentText;
    // Entry i names mPermissionType[i]. askCurrent hands the same i to onDenied, so the order must
    // not change afterwards.
    WantedPermissions.clear();
    for (PermissionType type : mPermissionType) WantedPermissions.push_back(androidPermissionName(type));
    // One flag for each permission, set at its first refusal; under Unlimite onDenied does not
    // read them.
    if (mPermissionAskType == PermissionAskType::OneMoreAsk) m_IsCheckOneAsk.assign(WantedPermissions.size(), false);
    first_Check = true;
}

void RequestPermission::start() { CallPermission(); }

// first_Check lets the scene change or the popup happen once; a later call only checks and logs.
void RequestPermission::CallPermission() {
    if (WantedPermissionCheck()) {
        engine().log().info("permissions: all granted");
        if (first_Check) {
            first_Check = false;
            openStartScene();
        }
        return;
    }
    engine().log().info("permissions: some are missing");
    if (!first_Check) return;
    first_Check = false;
    // A square screen counts as portrait.
    bool wide = engine().screen().width() > engine().screen().height();
    if (wide) fillPopup(LandscapePopup.get(), LandscapeHowToContents, m_LandscapeItems);
    else fillPopup(PortraitPopup.get(), PortraitHowToContents, m_PortraitItems);
}

// Row i takes title and text i, but its icon goes by the enum value: with {Camera, Mic}, row 0
// gets m_IconSprite[1] and row 1 gets m_IconSprite[3], or an empty name when the list is too
// short. A permission without a row or text is left out of the popup but is still asked for.
void RequestPermission::fillPopup(engine::GameObject* popup, std::vector<engine::Ref<engine::GameObject>>& howTo,
                                  std::vector<engine::Ref<PermissionItem>>& items) {
    for (std::size_t i = 0; i < mPermissionType.size(); ++i) {
        if (i >= items.size() || !items[i] || i >= m_TitleText.size() || i >= m_ContentText.size()) {
            engine().log().warning("permission popup has no row or text for permission " + std::to_string(i));
            continue;
        }
        auto type = static_cast<std::size_t>(mPermissionType[i]);
        std::string icon = type < m_IconSprite.size() ? m_IconSprite[type] : std::string();
        items[i]->Setting(icon, "<b>" + m_TitleText[i] + "</b> : " + m_ContentText[i]);
        items[i]->gameObject().setActive(true);
    }
    if (howTo.size() > 0 && howTo[0]) howTo[0]->setActive(true);
    if (howTo.size() > 1 && howTo[1]) howTo[1]->setActive(false);
    if (popup) popup->setActive(true);
}

// Starts again from the first permission, so those passed over earlier get another turn. The
// refusal flags are kept: under OneMoreAsk a permission refused before moves on at its next
// refusal.
void RequestPermission::On_Check_Button() {
    engine().log().info("permissions: check button");
    wantedPermissions_Count = 0;
    RequestPermission_Check();
}

// Stops at the first permission not granted, so the log names just that one. An empty list counts
// as granted and leads straight to the start scene.
bool RequestPermission::WantedPermissionCheck() {
    for (const auto& permission : WantedPermissions) {
        if (!engine().permissions().isGranted(permission)) {
            engine().log().info("permissions: " + permission + " is missing");
            return false;
        }
    }
    engine().log().info("permissions: every wanted one is granted");
    return true;
}

// With two permissions wanted, counts 0 and 1 ask and count 2 is the end. There OneMoreAsk goes on
// to the start scene though something is still missing, while Unlimite does nothing more until the
// asking is started again.
void RequestPermission::RequestPermission_Check() {
    if (WantedPermissionCheck()) {
        openStartScene();
        return;
    }
    if (wantedPermissions_Count >= 0 && static_cast<std::size_t>(wantedPermissions_Count) < WantedPermissions.size()) {
        askCurrent();
        return;
    }
    if (mPermissionAskType == PermissionAskType::OneMoreAsk) openStartScene();
}

void RequestPermission::askCurrent() {
    auto index = static_cast<std::size_t>(wantedPermissions_Count);
    // The answer may come when this component is gone, so each callback tests self first. The
    // index is copied, which ties a refusal to the permission asked about even if the cursor has
    // moved.
    engine::Ref<RequestPermission> self(this);
    auto receiver = std::make_shared<AndroidPermissionCheckCallback>(
        [self](const std::string&) {
            if (!self) return;
            ++self->wantedPermissions_Count;
            self->RequestPermission_Check();
        },
        [self, index](const std::string& permission) {
            if (self) self->onDenied(index, permission);
        },
        [self](const std::string& permission) {
            if (self) self->showDeniedForGoodDialog(permission);
        });
    engine().permissions().request({WantedPermissions[index]}, receiver);
}

// The cursor stays put on a first refusal, so RequestPermission_Check asks for the same permission
// again; the second refusal under OneMoreAsk moves to the next. Under Unlimite the question comes
// back after every refusal that arrives here.
void RequestPermission::onDenied(std::size_t index, const std::string& permission) {
    if (mPermissionAskType == PermissionAskType::OneMoreAsk && index < m_IsCheckOneAsk.size()) {
        if (m_IsCheckOneAsk[index]) {
            ++wantedPermissions_Count;
            RequestPermission_Check();
            return;
        }
        m_IsCheckOneAsk[index] = true;
    }
    engine().permissions().requestWithoutAnswer(permission);
    RequestPermission_Check();
}

void RequestPermission::showDeniedForGoodDialog(const std::string& permission) {
    // Dialogs are a phone's; elsewhere the refusal is only said in the log.
    if (!engine::isDevice(engine().platform())) {
        engine().log().info("permissions: " + permission + " was refused for good; the app's settings can allow it");
        return;
    }
    engine::Ref<RequestPermission> self(this);
    auto dialog = engine().dialogs().create("앱 권한 허용을 거절하셨습니다.",
                                            "'거부 및 다시묻지 않음'을 체크후셨을 경우\n[앱정보] - [권한]에서 권한을 허용할 수 있습니다.");
    dialog->addButton("허용하기", [self] {
        if (!self) return;
        self->on_PermissionSetting = false;
        self->PermissionSetting();
    });
    // Closing gives this permission up and moves to the next, while the settings button leaves the
    // cursor where it is.
    dialog->addButton("닫기", [self] {
        if (!self) return;
        ++self->wantedPermissions_Count;
        self->RequestPermission_Check();
    });
    dialog->show();
}

void RequestPermission::PermissionSetting() {
    using engine::HostActivity;
    HostActivity::Intent intent{HostActivity::kApplicationDetailsSettings,
                                std::string(HostActivity::kPackageScheme) + engine().appId(),
                                {HostActivity::kCategoryDefault},
                                HostActivity::kFlagActivityNewTask};
    // Only a page that opened takes the app's focus: the check runs when it does.
    if (!engine().get<HostActivity>().startActivity(intent)) {
        engine().log().error("permissions: the app's settings page cannot be opened");
        return;
    }
    on_PermissionSetting = true;
}

void RequestPermission::SkipPermission() {
    ++wantedPermissions_Count;
    RequestPermission_Check();
}

void RequestPermission::onApplicationFocus(bool focused) {
    if (focused || !on_PermissionSetting) return;
    // Cleared before the check, so that one opened settings page leads to one check, even if the
    // question it puts up changes the focus again.
    on_PermissionSetting = false;
    RequestPermission_Check();
}

void RequestPermission::openStartScene() {
    // However many roads lead here in one frame, the start scene is opened once.
    if (startSceneOpened_) return;
    startSceneOpened_ = true;
    engine().scenes().loadScene(kStartScene);
}
