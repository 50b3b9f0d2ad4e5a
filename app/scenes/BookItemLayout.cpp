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

// A rounded face with a word on it: what each condition marker and round button looks like.
engine::GameObject& face(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& word,
                         engine::Vec2 size, engine::Vec2 at, engine::Color colour) {
    auto& o = Layout::panel(scene, parent, name, size, at, colour);
    o.getComponent<engine::Image>()->sprite = "button";
    engine::Text& text = Layout::label(scene, o, word, 30);
    text.richText = true;
    text.text = "<b>" + word + "</b>";
    text.color = engine::Color::white();
    return o;
}

// Binds a button of the item to one of its handlers.
template <class Handler>
void onPress(engine::GameObject& part, BookState_Controller& item, Handler handler) {
    engine::Ref<BookState_Controller> self(&item);
    part.getComponent<engine::Button>()->addClickAction([self, handler] {
        if (self) ((*self).*handler)();
    });
}
}  // namespace

BookState_Controller& build(engine::Scene& scene, engine::GameObject& page, int itemNumber, int slot) {
    auto& item = scene.createObject("Item_" + std::to_string(itemNumber), &page);
    item.transform().setSize({kWidth, kHeight});
    auto& front = scene.createObject("Book_Front", &item);
    front.transform().setAnchors({0, 0}, {1, 1});
    front.transform().setSize({0, 0});

    std::string cover = std::string("Cover_") + (slot + 1 < 10 ? "0" : "") + std::to_string(slot + 1);
    auto& book = Layout::panel(scene, front, "Book", {kWidth, 380}, {0, 20}, engine::Color::white());
    book.getComponent<engine::Image>()->sprite = cover;
    auto& title = Layout::panel(scene, front, "Title", {kWidth, 40}, {0, -190}, {1, 1, 1, 0});
    title.getComponent<engine::Image>()->raycastTarget = false;
    auto& titleText = title.addComponent<engine::Text>();
    titleText.text = kTitles[slot % 10];
    titleText.fontSize = 26;
    auto& dim = Layout::panel(scene, front, "Dim", {kWidth, 380}, {0, 20}, {0, 0, 0, 0.45f});
    auto& lock = Layout::panel(scene, front, "Lock", {kWidth, 380}, {0, 20}, {0.25f, 0.25f, 0.3f, 0.8f});
    // The lock is only a picture: a tap on it goes to the dim under it, which answers.
    lock.getComponent<engine::Image>()->raycastTarget = false;
    Layout::label(scene, lock, "<b>준비 중</b>", 34).richText = true;
    lock.findChild("Label")->getComponent<engine::Text>()->color = engine::Color::white();

    auto& barObject = scene.createObject("DownLoadBar", &front);
    barObject.transform().setSize({260, 22});
    barObject.transform().setAnchoredPosition({0, -150});
    auto& bar = barObject.addComponent<engine::ProgressBar>();
    bar.backColor = {1, 1, 1, 0.85f};
    auto& textObject = scene.createObject("DownLoadText", &front);
    textObject.transform().setSize({260, 40});
    textObject.transform().setAnchoredPosition({0, -115});
    textObject.addComponent<engine::Text>().fontSize = 26;

    auto& condition = scene.createObject("Condition", &front);
    condition.transform().setSize({120, 56});
    condition.transform().setAnchoredPosition({80, 160});
    // The markers say the state; a tap on one is the book's.
    for (auto [name, word, colour] : {std::tuple{"Put", "담기", engine::Color{0.2f, 0.6f, 1, 1}},
                                      std::tuple{"Look", "보기", engine::Color{0.25f, 0.75f, 0.35f, 1}},
                                      std::tuple{"Remove", "삭제", engine::Color{0.95f, 0.35f, 0.3f, 1}}})
        face(scene, condition, name, word, {110, 52}, {0, 0}, colour).getComponent<engine::Image>()->raycastTarget = false;

    auto& download = Layout::panel(scene, front, "DownLoad_Button", {kWidth, 380}, {0, 20}, {1, 1, 1, 0});
    auto& camera = face(scene, front, "Camera_Btn", "카메라", {150, 60}, {0, -60}, {0.98f, 0.6f, 0.1f, 1});
    camera.addComponent<EffectYoYo_Camera>();
    // Above the camera button, and shown with it: the book's interactive content.
    auto& content = face(scene, camera, "Content_Btn", "3D", {110, 60}, {0, 72}, {0.45f, 0.35f, 0.95f, 1});
    auto& remove = face(scene, front, "X_Button", "X", {64, 64}, {110, 60}, {0.9f, 0.2f, 0.2f, 1});
    Layout::panel(scene, front, "Item_Dupge", {kWidth, kHeight}, {0, 0}, {1, 1, 1, 0});
    // The buttons are there before the item binds its parts, wherever it is built.
    for (engine::GameObject* pressable : {&book, &dim, &download, &camera, &remove, &content})
        pressable->addComponent<engine::Button>();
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
