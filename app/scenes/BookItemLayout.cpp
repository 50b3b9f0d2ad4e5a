#include "app/scenes/BookItemLayout.h"

#include <string>
#include <tuple>

#include "app/scenes/Layout.h"
#include "app/shelf/BookState_Controller.h"
#include "app/shelf/ContentBtn_Controll.h"
#include "app/ui/EffectYoYo_Camera.h"
#include "engine/core/Ref.h"
#include "engine/ui/ProgressBar.h"

namespace BookItemLayout {

namespace {
const char* kTitles[] = {"우주", "공룡", "바다", "곤충", "날씨", "식물", "우리 몸", "빛과 소리", "로봇", "화산"};

// The cover takes the item's top, the title its own strip beneath: nothing is laid over
// the title.
constexpr engine::Vec2 kCoverSize{kWidth, 336};
constexpr engine::Vec2 kCoverAt{0, 27};
constexpr float kTitleY = -170;
// The item's buttons: big enough for a finger even on a wide screen, where the pages are
// shown at three quarters of their size.
constexpr float kButtonSize = 128;
constexpr float kButtonsY = -30;
// The state's badge, at the cover's top right corner.
constexpr engine::Vec2 kMarkerSize{72, 72};
constexpr engine::Vec2 kMarkersAt{108, 150};

// Binds a button of the item to one of its handlers.
template <class Handler>
void onPress(engine::GameObject& part, BookState_Controller& item, Handler handler) {
    engine::Ref<BookState_Controller> self(&item);
    part.getComponent<engine::Button>()->addClickAction([self, handler] {
        if (self) ((*self).*handler)();
    });
}

engine::GameObject& picture(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& sprite,
                            engine::Vec2 size, engine::Vec2 at) {
    auto& o = Layout::panel(scene, parent, name, size, at, engine::Color::white());
    o.getComponent<engine::Image>()->sprite = sprite;
    return o;
}

// The title, once, in its strip: dark on white, big and bold.
void titleStrip(engine::Scene& scene, engine::GameObject& front, int slot) {
    auto& title = Layout::panel(scene, front, "Title", {kWidth, 50}, {0, kTitleY}, engine::Color::white());
    title.getComponent<engine::Image>()->sprite = "button";
    title.getComponent<engine::Image>()->raycastTarget = false;
    auto& text = title.addComponent<engine::Text>();
    text.text = std::string("<b>") + kTitles[slot % 10] + "</b>";
    text.fontSize = 32;
    text.color = {0.16f, 0.16f, 0.24f, 1};
}

// The download's bar and its count of files, at the cover's foot.
void downloadProgress(engine::Scene& scene, engine::GameObject& front) {
    auto& barObject = scene.createObject("DownLoadBar", &front);
    barObject.transform().setSize({260, 20});
    barObject.transform().setAnchoredPosition({0, -118});
    auto& bar = barObject.addComponent<engine::ProgressBar>();
    bar.backColor = {1, 1, 1, 0.9f};
    // Shown by the pack managers while the book's files come, and hidden again at the end.
    barObject.setActive(false);
    auto& textObject = Layout::panel(scene, front, "DownLoadText", {150, 38}, {0, -82}, {0.1f, 0.1f, 0.2f, 0.6f});
    textObject.getComponent<engine::Image>()->sprite = "button";
    textObject.getComponent<engine::Image>()->raycastTarget = false;
    auto& text = textObject.addComponent<engine::Text>();
    text.fontSize = 26;
    text.color = engine::Color::white();
}

// The markers say the book's state in a badge at the cover's corner: a label, never a
// button; a tap there is the cover's.
void markers(engine::Scene& scene, engine::GameObject& front) {
    auto& condition = scene.createObject("Condition", &front);
    condition.transform().setSize(kMarkerSize);
    condition.transform().setAnchoredPosition(kMarkersAt);
    for (auto [name, sprite] : {std::pair{"Put", "mark_get"}, std::pair{"Look", "mark_ready"}, std::pair{"Remove", "mark_remove"}})
        picture(scene, condition, name, sprite, kMarkerSize, {0, 0}).getComponent<engine::Image>()->raycastTarget = false;
}

// The lock of a book not yet out: over the markers, with a badge of its own in their place,
// so that such a book wears no download badge. It is only a picture: a tap on it goes to the
// dim under it, which answers.
void lockLayer(engine::Scene& scene, engine::GameObject& front) {
    auto& lock = Layout::panel(scene, front, "Lock", kCoverSize, kCoverAt, {0.2f, 0.2f, 0.28f, 0.75f});
    lock.getComponent<engine::Image>()->raycastTarget = false;
    engine::Text& soon = Layout::label(scene, lock, "<b>준비 중</b>", 36);
    soon.color = engine::Color::white();
    engine::Vec2 badgeAt{kMarkersAt.x - kCoverAt.x, kMarkersAt.y - kCoverAt.y};
    picture(scene, lock, "Soon", "mark_soon", kMarkerSize, badgeAt).getComponent<engine::Image>()->raycastTarget = false;
}

}  // namespace

BookState_Controller& build(engine::Scene& scene, engine::GameObject& page, int itemNumber, int slot) {
    auto& item = scene.createObject("Item_" + std::to_string(itemNumber), &page);
    item.transform().setSize({kWidth, kHeight});
    auto& front = scene.createObject("Book_Front", &item);
    front.transform().setAnchors({0, 0}, {1, 1});
    front.transform().setSize({0, 0});

    std::string cover = std::string("Cover_") + (slot + 1 < 10 ? "0" : "") + std::to_string(slot + 1);
    auto& book = picture(scene, front, "Book", cover, kCoverSize, kCoverAt);
    titleStrip(scene, front, slot);
    auto& dim = Layout::panel(scene, front, "Dim", kCoverSize, kCoverAt, {0, 0, 0, 0.28f});
    markers(scene, front);
    lockLayer(scene, front);
    // Over the dim, so that a book to download takes the tap; the progress is drawn over it.
    auto& download = Layout::panel(scene, front, "DownLoad_Button", kCoverSize, kCoverAt, {1, 1, 1, 0});
    downloadProgress(scene, front);

    auto& camera = picture(scene, front, "Camera_Btn", "btn_camera", {kButtonSize, kButtonSize}, {72, kButtonsY});
    camera.addComponent<EffectYoYo_Camera>();
    // Beside the camera button, and shown with it: the book's interactive content.
    auto& content = picture(scene, camera, "Content_Btn", "btn_3d", {kButtonSize, kButtonSize}, {-144, 0});
    auto& word = Layout::label(scene, content, "<b>3D</b>", 30);
    word.color = engine::Color::white();
    word.gameObject().transform().setAnchors({0, 0}, {1, 0});
    word.gameObject().transform().setPivot({0.5f, 0});
    word.gameObject().transform().setSize({0, 44});
    word.gameObject().transform().setAnchoredPosition({0, 14});
    // Low on the cover, leaving its middle bare: a tap there is refused as on the dim.
    auto& remove = picture(scene, front, "X_Button", "btn_trash", {kButtonSize, kButtonSize}, {0, -40});
    Layout::panel(scene, front, "Item_Dupge", {kWidth, kHeight}, {0, 0}, {1, 1, 1, 0});
    // The buttons are there before the item binds its parts, wherever it is built.
    for (engine::GameObject* pressable : {&book, &dim, &download, &camera, &remove, &content}) pressable->addComponent<engine::Button>();
    auto& contentCall = content.addComponent<ContentBtn_Controll>();
    contentCall.slot = slot;
    contentCall.cameraButton = camera.getComponent<engine::Button>();
    engine::Ref<ContentBtn_Controll> call(&contentCall);
    content.getComponent<engine::Button>()->addClickAction([call] {
        if (call) call->ContentBtnClick();
    });

    auto& controller = item.addComponent<BookState_Controller>();
    // A tap on the bare cover (a deletable book in delete mode) is refused as on the dim.
    onPress(book, controller, &BookState_Controller::DimBtnClick);
    onPress(dim, controller, &BookState_Controller::DimBtnClick);
    onPress(download, controller, &BookState_Controller::DownLoadBtnClick);
    onPress(camera, controller, &BookState_Controller::ReDownLoadBtnClick);
    onPress(remove, controller, &BookState_Controller::DeleteBtnClidk);
    return controller;
}

}  // namespace BookItemLayout
