#include <string>

#include "app/audio/Audio_Controller.h"
#include "app/content/AssetBundle_Manager.h"
#include "app/content/UpdateAssetBundle_Manager.h"
#include "app/core/DupgeMessage.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/BookItemLayout.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"
#include "app/shelf/BookState_Controller.h"
#include "app/shelf/FingerSwipe_Controll.h"
#include "app/audio/ShelfSounds.h"
#include "app/shelf/Swipe_Controll.h"
#include "app/shelf/qel_Main_ObjectManager.h"
#include "engine/core/Layers.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/world/Camera.h"

namespace {
using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vec2;

// Layout units per world unit: the main camera sees the 1280-unit-high layout as 12.8 units.
constexpr float kUnitsPerWorld = 100;
constexpr Color kBackground{0.99f, 0.96f, 0.88f, 1};
constexpr Color kSky{0.36f, 0.72f, 0.95f, 1};
constexpr Vec2 kPageSize{626, 880};
constexpr float kPageGap = 40;
constexpr float kPagesY = 20;

using Shelf = qel_Main_ObjectManager;

// A button of the shelf whose press calls one of the manager's operations.
engine::Button& shelfButton(Scene& scene, GameObject& parent, const std::string& name, const std::string& caption, Vec2 size,
                            Vec2 at, Color colour, Shelf& shelf, void (Shelf::*operation)()) {
    engine::Ref<Shelf> self(&shelf);
    auto& button = Layout::button(scene, parent, name, caption, size, at, [self, operation](engine::Button&) {
        if (self) ((*self).*operation)();
    });
    button.gameObject().getComponent<engine::Image>()->color = colour;
    return button;
}

// A line of text at a place of its parent.
engine::Text& line(Scene& scene, GameObject& parent, const std::string& name, const std::string& text, int size, Vec2 at,
                   Vec2 box, Color colour = Color::black()) {
    auto& o = scene.createObject(name, &parent);
    o.transform().setSize(box);
    o.transform().setAnchoredPosition(at);
    auto& t = o.addComponent<engine::Text>();
    t.text = text;
    t.fontSize = size;
    t.color = colour;
    return t;
}

void buildWorld(Scene& scene, Shelf& shelf) {
    auto& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setLocalPosition({0, 0, 10});
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.projection = engine::Camera3D::Projection::Orthographic;
    camera.orthographicSize = 1280 / kUnitsPerWorld / 2;
    camera.backgroundColour = kBackground;

    // Drags begin on the pages' area (on the UI layer, so that the release test looks
    // past it) and count when they end over the drop area behind it.
    auto& swipeArea = scene.createObject("Swipe_Area");
    swipeArea.setLayer(engine::Layers::kUI);
    swipeArea.transform().setLocalPosition({0, kPagesY / kUnitsPerWorld, 0});
    swipeArea.addComponent<engine::BoxCollider2D>().size = {720 / kUnitsPerWorld, kPageSize.y / kUnitsPerWorld};
    shelf.swipe_Controll = &swipeArea.addComponent<Swipe_Controll>();
    swipeArea.addComponent<FingerSwipe_Controll>();

    auto& dropArea = scene.createObject("Drop_Area");
    dropArea.setTag("Drop_Area");
    dropArea.transform().setLocalPosition({0, 0, -1});
    dropArea.addComponent<engine::BoxCollider2D>().size = {720 / kUnitsPerWorld, 1280 / kUnitsPerWorld};
}

void buildPages(Scene& scene, GameObject& canvas, Shelf& shelf) {
    auto& parent = scene.createObject("ItemParent", &canvas);
    parent.transform().setSize(kPageSize);
    parent.transform().setAnchoredPosition({0, kPagesY});
    parent.addComponent<engine::HorizontalLayoutGroup>().spacing = kPageGap;
    shelf.itemParent = &parent;
    const int itemsOnPage[] = {4, 4, 2};
    int slot = 0;
    for (int p = 0; p < 3; ++p) {
        auto& page = scene.createObject("Page_" + std::to_string(p), &parent);
        page.transform().setSize(kPageSize);
        for (int i = 0; i < itemsOnPage[p]; ++i, ++slot) {
            auto& item = BookItemLayout::build(scene, page, i, slot);
            float x = (i % 2 == 0 ? -1.0f : 1.0f) * (BookItemLayout::kWidth / 2 + 13);
            float y = (i < 2 ? 1.0f : -1.0f) * (BookItemLayout::kHeight / 2 + 15);
            item.gameObject().transform().setAnchoredPosition({x, y});
        }
        if (itemsOnPage[p] < 4) {
            auto& soon = Layout::panel(scene, page, "ComingSoon", {560, 300}, {0, -225}, {1, 1, 1, 0.9f});
            soon.getComponent<engine::Image>()->sprite = "panel";
            soon.getComponent<engine::Image>()->raycastTarget = false;
            line(scene, soon, "Text", "더 많은 과학 책이 곧 찾아와요!", 32, {0, 20}, {520, 60}, {0.35f, 0.35f, 0.5f, 1});
            line(scene, soon, "Stars", "★ ★ ★", 40, {0, -50}, {520, 60}, {0.98f, 0.7f, 0.1f, 1});
        }
    }
}

void buildNavigation(Scene& scene, GameObject& canvas, Shelf& shelf) {
    auto& navi = scene.createObject("NaviParent", &canvas);
    navi.transform().setSize({160, 40});
    navi.transform().setAnchoredPosition({0, -452});
    navi.addComponent<engine::ToggleGroup>();
    shelf.naviParent = &navi;
    for (int p = 0; p < 3; ++p) {
        auto& dot = scene.createObject("Toggle_" + std::to_string(p), &navi);
        dot.transform().setSize({40, 40});
        dot.transform().setAnchoredPosition({static_cast<float>(p - 1) * 44, 0});
        dot.addComponent<engine::Toggle>().interactable = false;
    }
    Color arrow{0.36f, 0.72f, 0.95f, 1};
    shelfButton(scene, canvas, "LeftBtn", "<b>◀</b>", {46, 130}, {-337, kPagesY}, arrow, shelf, &Shelf::LeftPage);
    shelfButton(scene, canvas, "RightBtn", "<b>▶</b>", {46, 130}, {337, kPagesY}, arrow, shelf, &Shelf::RightPage);
}

void buildBottomBar(Scene& scene, GameObject& canvas, Shelf& shelf) {
    auto& bar = Layout::panel(scene, canvas, "BottomBar", {720, 150}, {0, -565}, {1, 1, 1, 0.7f});
    bar.getComponent<engine::Image>()->raycastTarget = false;
    Color red{0.95f, 0.4f, 0.35f, 1}, green{0.3f, 0.75f, 0.45f, 1}, purple{0.6f, 0.45f, 0.85f, 1};
    shelf.trash_Button_On = &shelfButton(scene, canvas, "TrashBtn", "삭제", {130, 84}, {-270, -565}, red, shelf, &Shelf::DeleteBookMode);
    shelf.trash_Button_Off =
        &shelfButton(scene, canvas, "TrashBtnOff", "완료", {130, 84}, {-270, -565}, green, shelf, &Shelf::DeleteBookModeReturn);
    shelfButton(scene, canvas, "HelpBtn", "도움말", {130, 84}, {-125, -565}, purple, shelf, &Shelf::HelpPopupOpen);

    engine::Ref<Shelf> self(&shelf);
    auto& camera = Layout::button(scene, canvas, "CameraBtn", "<b>카메라</b>", {190, 110}, {60, -565}, [self](engine::Button& b) {
        if (self) self->CameraBtnClick(b);
    });
    camera.gameObject().getComponent<engine::Image>()->color = {0.98f, 0.6f, 0.1f, 1};
    auto& focus = Layout::panel(scene, camera.gameObject(), "FocusImg", {210, 130}, {0, 0}, {1, 0.85f, 0.3f, 0.55f});
    focus.getComponent<engine::Image>()->sprite = "button";
    focus.getComponent<engine::Image>()->raycastTarget = false;
    focus.setAsFirstSibling();
    shelf.focusImg = &focus;
    shelfButton(scene, canvas, "SaveBtn", "사진 저장", {150, 84}, {255, -565}, {0.2f, 0.6f, 1, 1}, shelf,
                &Shelf::BtnSaveSampleImageToGallery);
}

// A card over a dimmed screen; its parts are placed by the caller.
GameObject& popup(Scene& scene, GameObject& canvas, const std::string& name, const std::string& title, Vec2 size) {
    auto& shade = Layout::fill(scene, canvas, name, {0, 0, 0, 0.5f});
    auto& card = Layout::panel(scene, shade, "Card", size, {0, 0}, Color::white());
    card.getComponent<engine::Image>()->sprite = "panel";
    line(scene, card, "Title", "<b>" + title + "</b>", 40, {0, size.y / 2 - 60}, {size.x - 40, 60}, {0.2f, 0.3f, 0.5f, 1});
    return shade;
}

// A help picture: a big friendly symbol with two lines that say what to do.
GameObject& helpPicture(Scene& scene, GameObject& parent, const std::string& name, const std::string& symbol, Color colour,
                        const std::string& first, const std::string& second) {
    auto& picture = Layout::panel(scene, parent, name, {520, 420}, {0, 10}, {colour.r, colour.g, colour.b, 0.18f});
    picture.getComponent<engine::Image>()->sprite = "panel";
    picture.getComponent<engine::Image>()->raycastTarget = false;
    auto& badge = Layout::panel(scene, picture, "Symbol", {200, 150}, {0, 80}, colour);
    badge.getComponent<engine::Image>()->sprite = "button";
    line(scene, badge, "Word", "<b>" + symbol + "</b>", 44, {0, 0}, {200, 150}, Color::white());
    line(scene, picture, "Line1", first, 30, {0, -50}, {500, 50});
    line(scene, picture, "Line2", second, 30, {0, -110}, {500, 50});
    return picture;
}

void buildHelpPopups(Scene& scene, GameObject& canvas, Shelf& shelf) {
    engine::Ref<Shelf> self(&shelf);
    auto& help = popup(scene, canvas, "HelpPopup", "이렇게 해 보세요", {620, 760});
    auto& card = *help.findChild("Card");
    Color blue{0.2f, 0.6f, 1, 1}, orange{0.98f, 0.6f, 0.1f, 1};
    shelf.helpImg_01 = &helpPicture(scene, card, "HelpImg_01", "담기", blue, "보고 싶은 책의 담기를 누르면", "책이 기기에 담겨요.");
    shelf.helpImg_02 = &helpPicture(scene, card, "HelpImg_02", "카메라", orange, "카메라를 누르고 책장을 비추면", "그림이 살아 움직여요!");
    Color grey{0.55f, 0.6f, 0.7f, 1};
    shelf.prevHelpBtn = &shelfButton(scene, card, "PrevHelpBtn", "이전", {150, 80}, {-200, -300}, grey, shelf, &Shelf::PrevHelpBtn_Click);
    shelf.nextHelpBtn = &shelfButton(scene, card, "NextHelpBtn", "다음", {150, 80}, {200, -300}, blue, shelf, &Shelf::NextHelpBtn_Click);
    shelfButton(scene, card, "HelpCloseBtn", "닫기", {150, 80}, {0, -300}, {0.95f, 0.4f, 0.35f, 1}, shelf, &Shelf::HelpPopupClose);
    shelf.helpPopup = &help;

    auto& first = popup(scene, canvas, "FirstHelpPopup", "반가워요!", {620, 760});
    auto& firstCard = *first.findChild("Card");
    helpPicture(scene, firstCard, "Welcome", "책장", {0.3f, 0.75f, 0.45f, 1}, "책을 옆으로 밀면 다음 책들이 나와요.",
                "담기를 눌러 첫 책을 담아 보세요.");
    shelf.fistHelpCloseBtn = &shelfButton(scene, firstCard, "FirstHelpCloseBtn", "시작하기", {220, 84}, {0, -300}, blue, shelf,
                                          &Shelf::FirstHelpPopupClose);
    shelf.firstHelpPopup = &first;
}

// A popup with its two buttons: "Left_Btn" (do not show again) and "Right_Btn" (close).
GameObject& twoButtonPopup(Scene& scene, GameObject& canvas, const std::string& name, const std::string& title,
                           const std::string& first, const std::string& second, Shelf& shelf,
                           void (Shelf::*close)(GameObject&)) {
    auto& shade = popup(scene, canvas, name, title, {620, 560});
    auto& card = *shade.findChild("Card");
    auto& badge = Layout::panel(scene, card, "Picture", {180, 130}, {0, 90}, {0.98f, 0.6f, 0.1f, 1});
    badge.getComponent<engine::Image>()->sprite = "button";
    badge.getComponent<engine::Image>()->raycastTarget = false;
    line(scene, badge, "Word", "<b>AR</b>", 54, {0, 0}, {180, 130}, Color::white());
    line(scene, card, "Line1", first, 30, {0, -20}, {580, 50});
    line(scene, card, "Line2", second, 30, {0, -75}, {580, 50});
    engine::Ref<Shelf> self(&shelf);
    for (auto [button, caption, x] : {std::tuple{"Left_Btn", "다시 보지 않기", -140.0f}, std::tuple{"Right_Btn", "닫기", 140.0f}})
        Layout::button(scene, card, button, caption, {250, 84}, {x, -200}, [self, close](engine::Button& b) {
            if (self) ((*self).*close)(b.gameObject());
        });
    return shade;
}

void buildStartPopups(Scene& scene, GameObject& canvas, Shelf& shelf) {
    shelf.ar_Popup = &twoButtonPopup(scene, canvas, "AR_Popup", "책이 살아 움직여요", "카메라 버튼을 누르고",
                                     "책장을 비추면 그림이 움직여요!", shelf, &Shelf::Close_AR_Popup);
    shelf.notice_Popup = &twoButtonPopup(scene, canvas, "Notice_Popup", "알려 드려요", "담은 책은 인터넷이 없어도",
                                         "언제든 다시 볼 수 있어요.", shelf, &Shelf::Close_Notice_Popup);
}
}  // namespace

void buildShelfScene(Scene& scene) {
    auto& managerObject = Layout::screenAudio(scene, "qel_Main_ObjectManager",
                                              {"BtnSnd", "Main_BGM", "Swipe3", "CameraBtn", "CameraGage", "sub1_recycle",
                                               "CameraZoomIn", "Gage_Down", "Gage_Up", "Select", "FailEffect"});
    auto& shelf = managerObject.addComponent<Shelf>();
    auto& packs = scene.createObject("AssetBundle_Manager");
    packs.setTag("AssetBundle_Manager");
    packs.addComponent<AssetBundle_Manager>();
    packs.addComponent<UpdateAssetBundle_Manager>();
    buildWorld(scene, shelf);

    auto& canvas = Layout::canvas(scene, "Canvas");
    Layout::fill(scene, canvas, "Background", kBackground);
    auto& header = Layout::panel(scene, canvas, "Header", {720, 120}, {0, 580}, kSky);
    header.getComponent<engine::Image>()->raycastTarget = false;
    line(scene, header, "Title", "<b>누라 과학 책장</b>", 46, {0, 0}, {680, 70}, Color::white());
    shelf.infoText = &line(scene, canvas, "InfoText", "", 28, {0, 490}, {680, 50}, {0.3f, 0.3f, 0.45f, 1});
    buildPages(scene, canvas, shelf);
    buildNavigation(scene, canvas, shelf);
    buildBottomBar(scene, canvas, shelf);
    // The cover: over the shelf's controls, under the popups, which stay usable. A tap on
    // it clicks, and during a download asks the child to wait for it, or to end it.
    auto& cover = Layout::fill(scene, canvas, "Dupge", {1, 1, 1, 0});
    shelf.dupgeObject = &cover;
    auto& message = cover.addComponent<DupgeMessage>();
    message.dupge = &cover;
    engine::Ref<DupgeMessage> waitMessage(&message);
    engine::Ref<Shelf> self(&shelf);
    cover.addComponent<engine::Button>().addClickAction([self, waitMessage] {
        if (!self) return;
        // In the shelf's first frames, before its sounds are in place, the tap is silent.
        if (ShelfSounds::clip(self->engine(), "touch")) self->TouchSndFn();
        if (self->IsDownLoading() && waitMessage) waitMessage->DupgeMsg(self->RequestCancel());
    });
    // The first-run help comes first, over the AR popup that waits under it.
    buildStartPopups(scene, canvas, shelf);
    buildHelpPopups(scene, canvas, shelf);
}
