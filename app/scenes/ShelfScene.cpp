/*
 * Builds the shelf screen: the camera and drag areas, three pages of books with their dots and
 * arrows, the header, the buttons and the popups. buildShelfScene makes the manager first; the
 * builders then add elements to one canvas and store those the manager works with in its fields.
 * In the other direction, buttons call the manager through a reference that is tested at each
 * press. The order of the builders matters twice: buildWorld needs the window that buildPages
 * returns, and elements made later lie over earlier ones.
 */
#include <initializer_list>
#include <string>
#include <tuple>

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
#include "app/shelf/ShelfGeometry.h"
#include "app/audio/ShelfSounds.h"
#include "app/shelf/Swipe_Controll.h"
#include "app/shelf/qel_Main_ObjectManager.h"
#include "app/ui/ColliderOverRect.h"
#include "engine/core/Layers.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/world/Camera.h"

namespace {
using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vec2;
using Placement = OrientationLayout::Placement;

// Layout units per world unit: the main camera sees the 1280-unit-high layout as 12.8 units.
constexpr float kUnitsPerWorld = 100;
constexpr Color kBackground{0.99f, 0.96f, 0.88f, 1};
constexpr Color kSky{0.36f, 0.72f, 0.95f, 1};
constexpr Vec2 kPageSize{ShelfGeometry::kPageWidth, ShelfGeometry::kPageHeight};
// Used twice: between neighbouring pages and between the two rows of books on a page, so a change
// moves both.
constexpr float kPageGap = ShelfGeometry::kPageGap;
constexpr float kPagesY = ShelfGeometry::kPagesY;
// The window onto the pages: the page shown and nothing of its neighbours.
constexpr Vec2 kWindowSize{700, 860};
// On a wide screen the pages are shown at three quarters of their size, beside their arrows
// and between the shelf's two columns of buttons.
constexpr float kWideScale = 0.75f;
// Anchor points as fractions of the parent, with y counted from the bottom edge.
constexpr Vec2 kTop{0.5f, 1}, kBottom{0.5f, 0}, kCentre{0.5f, 0.5f}, kLeftSide{0, 0.5f}, kRightSide{1, 0.5f}, kTopLeft{0, 1};
constexpr Vec2 kButton{112, 112};

using Shelf = qel_Main_ObjectManager;

// A picture button of the shelf whose press calls one of the manager's operations.
engine::Button& shelfButton(Scene& scene, GameObject& parent, const std::string& name, const std::string& sprite,
                            const std::string& caption, Vec2 size, Shelf& shelf, void (Shelf::*operation)()) {
    // The action outlives this function, so it keeps a reference it can test instead of the plain
    // Shelf&.
    engine::Ref<Shelf> self(&shelf);
    // The position {0, 0} is only a start: each caller places the button afterwards.
    return Layout::iconButton(scene, parent, name, sprite, caption, size, {0, 0}, [self, operation](engine::Button&) {
        if (self) ((*self).*operation)();
    });
}

// Makes what lies outside the canvas: the main camera and the two areas that a drag begins and
// ends on. `pages` is the window from buildPages, not the row of pages inside it.
void buildWorld(Scene& scene, Shelf& shelf, GameObject& pages, GameObject& canvas) {
    auto& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setLocalPosition({0, 0, 10});
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.projection = engine::Camera3D::Projection::Orthographic;
    // Half the visible height: 1280 / 100 / 2 = 6.4 world units.
    camera.orthographicSize = 1280 / kUnitsPerWorld / 2;
    camera.backgroundColour = kBackground;

    // Drags begin on the pages' area (on the UI layer, so that the release test looks
    // past it) and count when they end over the drop area behind it, the whole screen.
    auto& swipeArea = scene.createObject("Swipe_Area");
    swipeArea.setLayer(engine::Layers::kUI);
    swipeArea.addComponent<engine::BoxCollider2D>();
    // The row of pages is found by name, so the name given in buildPages and this one must stay
    // the same.
    swipeArea.addComponent<ColliderOverRect>().element = pages.findChild("ItemParent");
    shelf.swipe_Controll = &swipeArea.addComponent<Swipe_Controll>();
    swipeArea.addComponent<FingerSwipe_Controll>();

    auto& dropArea = scene.createObject("Drop_Area");
    dropArea.setTag("Drop_Area");
    // Behind the swipe area as seen from the camera, which stands at z 10.
    dropArea.transform().setLocalPosition({0, 0, -1});
    dropArea.addComponent<engine::BoxCollider2D>();
    dropArea.addComponent<ColliderOverRect>().element = &canvas;
}

// Makes a window that cuts off what is outside it, and in it a row of three pages. The manager
// gets the inner row as itemParent, while the caller gets the window, whose child buildWorld looks
// up.
GameObject& buildPages(Scene& scene, GameObject& canvas, Shelf& shelf) {
    auto& window = scene.createObject("PageWindow", &canvas);
    window.addComponent<engine::RectMask>();
    // At three quarters the wide window measures 525 x 645, which fits the 720-high layout.
    Layout::place(window, {kCentre, {0, 60}, kWindowSize}, {kCentre, {0, 12}, kWindowSize, kWideScale});
    auto& parent = scene.createObject("ItemParent", &window);
    parent.transform().setSize(kPageSize);
    parent.transform().setAnchoredPosition({0, kPagesY});
    parent.addComponent<engine::HorizontalLayoutGroup>().spacing = kPageGap;
    shelf.itemParent = &parent;
    const int itemsOnPage[] = {4, 4, 2};
    // Counts on across the pages, while i starts again on each: the pages hold slots 0-3, 4-7 and
    // 8-9.
    int slot = 0;
    for (int p = 0; p < 3; ++p) {
        auto& page = scene.createObject("Page_" + std::to_string(p), &parent);
        page.transform().setSize(kPageSize);
        for (int i = 0; i < itemsOnPage[p]; ++i, ++slot) {
            auto& item = BookItemLayout::build(scene, page, i, slot);
            // Even items go left and odd ones right, the first two above and the rest below, so
            // item 3 is at the bottom right. The 13 on each side makes a gap of 26 between the
            // columns.
            float x = (i % 2 == 0 ? -1.0f : 1.0f) * (BookItemLayout::kWidth / 2 + 13);
            float y = (i < 2 ? 1.0f : -1.0f) * (BookItemLayout::kHeight / 2 + kPageGap / 2);
            item.gameObject().transform().setAnchoredPosition({x, y});
        }
        // A page with two books has its lower row free, and the card fills that place. With three
        // books it would cover the third.
        if (itemsOnPage[p] < 4) {
            auto& soon = Layout::panel(scene, page, "ComingSoon", {560, 330}, {0, -215}, {1, 1, 1, 0.9f});
            soon.getComponent<engine::Image>()->sprite = "panel";
            soon.getComponent<engine::Image>()->raycastTarget = false;
            auto& art = Layout::panel(scene, soon, "Picture", {200, 200}, {0, 50}, Color::white());
            art.getComponent<engine::Image>()->sprite = "loading_art";
            art.getComponent<engine::Image>()->raycastTarget = false;
            Layout::text(scene, soon, "Text", "더 많은 과학 책이 곧 찾아와요!", 30, {0, -100}, {520, 50}, {0.35f, 0.35f, 0.5f, 1});
        }
    }
    return window;
}

// Makes one dot for each page and the two arrows. The count of three has to match the pages made
// in buildPages.
void buildNavigation(Scene& scene, GameObject& canvas, Shelf& shelf) {
    auto& navi = scene.createObject("NaviParent", &canvas);
    Layout::place(navi, {kBottom, {0, 244}, {160, 40}}, {kCentre, {0, -322}, {160, 36}});
    navi.addComponent<engine::ToggleGroup>();
    shelf.naviParent = &navi;
    for (int p = 0; p < 3; ++p) {
        auto& dot = scene.createObject("Toggle_" + std::to_string(p), &navi);
        dot.transform().setSize({40, 40});
        // Centres the row on the middle dot: -48, 0 and 48.
        dot.transform().setAnchoredPosition({static_cast<float>(p - 1) * 48, 0});
        // The dots only show the page; a tap does not switch them.
        dot.addComponent<engine::Toggle>().interactable = false;
    }
    auto& left = shelfButton(scene, canvas, "LeftBtn", "btn_left", "", {112, 104}, shelf, &Shelf::LeftPage);
    // On a wide screen the arrow's inner edge is 330 - 56 = 274 from the centre, just outside the
    // window's half width of 262.5.
    Layout::place(left.gameObject(), {kBottom, {-250, 244}, {112, 104}}, {kCentre, {-330, 27}, kButton});
    auto& right = shelfButton(scene, canvas, "RightBtn", "btn_right", "", {112, 104}, shelf, &Shelf::RightPage);
    Layout::place(right.gameObject(), {kBottom, {250, 244}, {112, 104}}, {kCentre, {330, 27}, kButton});
}

// The title and the information line: across the top on an upright screen, at the top of
// the left column on a wide one.
void buildHeader(Scene& scene, GameObject& canvas, Shelf& shelf) {
    // Far wider than the 720 layout, so that the band runs past both sides of an upright screen.
    auto& header = Layout::panel(scene, canvas, "Header", {2000, 96}, {0, 0}, kSky);
    header.getComponent<engine::Image>()->raycastTarget = false;
    // Half the height, 48, puts the band flush with the top edge. On a wide screen it spans 18 to
    // 338 from the left, over the column of buttons.
    Layout::place(header, {kTop, {0, -48}, {2000, 96}}, {kTopLeft, {178, -64}, {320, 96}});
    header.getComponent<engine::Image>()->sprite = "button";
    auto& title = Layout::label(scene, header, "<b>누라 과학 책장</b>", 44);
    title.color = Color::white();
    shelf.infoText = &Layout::text(scene, canvas, "InfoText", "", 28, {0, 0}, {660, 36}, {0.3f, 0.3f, 0.45f, 1});
    // The box keeps just below the header in both shapes: its top is at -100 under a header ending
    // at -96, or at -122 under one ending at -112. The narrow wide-screen box is taller to make up
    // for its width.
    Layout::place(shelf.infoText->gameObject(), {kTop, {0, -118}, {660, 36}}, {kTopLeft, {178, -170}, {320, 96}});
}

void buildButtons(Scene& scene, GameObject& canvas, Shelf& shelf) {
    auto& bar = Layout::panel(scene, canvas, "BottomBar", {2000, 190}, {0, 0}, {1, 1, 1, 0.7f});
    bar.getComponent<engine::Image>()->raycastTarget = false;
    // On a wide screen the buttons stand at the sides, so the bar shrinks to nothing.
    Layout::place(bar, {kBottom, {0, 95}, {2000, 190}}, {kBottom, {0, 0}, {0, 0}});
    struct Spot {
        Placement portrait, landscape;
    };
    // Shared by the two buttons that enter and leave delete mode. They lie exactly on each other,
    // so a new place has to go to both.
    const Spot trash{{kBottom, {-265, 120}, kButton}, {kLeftSide, {110, -150}, kButton}};
    shelf.trash_Button_On = &shelfButton(scene, canvas, "TrashBtn", "btn_trash", "삭제", kButton, shelf, &Shelf::DeleteBookMode);
    shelf.trash_Button_Off = &shelfButton(scene, canvas, "TrashBtnOff", "btn_done", "완료", kButton, shelf, &Shelf::DeleteBookModeReturn);
    Layout::place(shelf.trash_Button_On->gameObject(), trash.portrait, trash.landscape);
    Layout::place(shelf.trash_Button_Off->gameObject(), trash.portrait, trash.landscape);
    auto& help = shelfButton(scene, canvas, "HelpBtn", "btn_help", "도움말", kButton, shelf, &Shelf::HelpPopupOpen);
    Layout::place(help.gameObject(), {kBottom, {-115, 120}, kButton}, {kLeftSide, {250, -150}, kButton});

    // The camera button is made without shelfButton because its operation takes the pressed
    // button, and shelfButton accepts only operations without arguments.
    engine::Ref<Shelf> self(&shelf);
    Vec2 big{150, 150};
    auto& camera = Layout::iconButton(scene, canvas, "CameraBtn", "btn_camera", "카메라", big, {0, 0}, [self](engine::Button& b) {
        if (self) self->CameraBtnClick(b);
    });
    Layout::place(camera.gameObject(), {kBottom, {65, 125}, big}, {kRightSide, {-150, 50}, {160, 160}});
    auto& focus = Layout::panel(scene, camera.gameObject(), "FocusImg", {0, 0}, {0, 0}, {1, 0.75f, 0.2f, 0.55f});
    focus.transform().setAnchors({0, 0}, {1, 1});
    // With the anchors stretched over the button, the size is what is added to it: 28 gives a rim
    // of 14 on each side, so the glow follows the button from 150 to 160 units.
    focus.transform().setSize({28, 28});
    focus.getComponent<engine::Image>()->sprite = "button";
    focus.getComponent<engine::Image>()->raycastTarget = false;
    // Puts the glow under the button's other children, which would otherwise be covered by it.
    focus.setAsFirstSibling();
    shelf.focusImg = &focus;
    auto& save = shelfButton(scene, canvas, "SaveBtn", "btn_save", "사진 저장", kButton, shelf, &Shelf::BtnSaveSampleImageToGallery);
    Layout::place(save.gameObject(), {kBottom, {245, 120}, kButton}, {kRightSide, {-150, -170}, kButton});
}

// A card over a dimmed screen, its title at the top; its parts are placed by the caller.
// Cards are at most 660 high, so that they fit a wide screen too.
GameObject& popup(Scene& scene, GameObject& canvas, const std::string& name, const std::string& title, Vec2 size) {
    // The shade is the popup's root and is what the function returns, so hiding it hides the card
    // as well. Callers reach the card through its name, "Card".
    auto& shade = Layout::fill(scene, canvas, name, {0, 0, 0, 0.5f});
    auto& card = Layout::panel(scene, shade, "Card", size, {0, 0}, Color::white());
    card.getComponent<engine::Image>()->sprite = "panel";
    // The 400-wide box ends 200 from the centre and leaves the top right corner to the help card's
    // close button, which begins at 212.
    Layout::text(scene, card, "Title", "<b>" + title + "</b>", 40, {0, size.y / 2 - 56}, {400, 60}, {0.2f, 0.3f, 0.5f, 1});
    return shade;
}

// A picture that is only looked at: it is no target for touches.
GameObject& picture(Scene& scene, GameObject& parent, const std::string& name, const std::string& sprite, Vec2 size, Vec2 at) {
    auto& o = Layout::panel(scene, parent, name, size, at, Color::white());
    o.getComponent<engine::Image>()->sprite = sprite;
    o.getComponent<engine::Image>()->raycastTarget = false;
    return o;
}

// One page of the help: what to do as a picture, a line that says it for the grown-up, and
// the dots that tell which page of how many this is.
GameObject& helpPage(Scene& scene, GameObject& card, const std::string& name, const std::string& sprite, const std::string& words, int page,
                     int pages) {
    auto& holder = scene.createObject(name, &card);
    holder.transform().setSize({640, 520});
    holder.transform().setAnchoredPosition({0, -30});
    picture(scene, holder, "Picture", sprite, {400, 267}, {0, 86});
    Layout::text(scene, holder, "Line", words, 28, {0, -96}, {600, 44}, {0.25f, 0.25f, 0.35f, 1});
    // Centres the dots for any number of pages: two stand at -20 and 20, three at -40, 0 and 40.
    // Dividing by 2.0f keeps the half step that an even count needs.
    for (int i = 0; i < pages; ++i) {
        auto& dot =
            Layout::panel(scene, holder, "Dot_" + std::to_string(i), {22, 22}, {(static_cast<float>(i) - (pages - 1) / 2.0f) * 40, -160},
                          i == page ? Color{0.2f, 0.6f, 1, 1} : Color{0.8f, 0.82f, 0.86f, 1});
        dot.getComponent<engine::Image>()->sprite = "round";
        dot.getComponent<engine::Image>()->raycastTarget = false;
    }
    return holder;
}

void buildHelpPopups(Scene& scene, GameObject& canvas, Shelf& shelf) {
    auto& help = popup(scene, canvas, "HelpPopup", "이렇게 해 보세요", {640, 560});
    auto& card = *help.findChild("Card");
    // Both pages fill the same place in the card, and their dots are drawn for a total of two.
    // They are made before the arrows and the close button, which therefore lie over them.
    shelf.helpImg_01 = &helpPage(scene, card, "HelpImg_01", "help_download", "보고 싶은 책을 눌러 담아요.", 0, 2);
    shelf.helpImg_02 = &helpPage(scene, card, "HelpImg_02", "help_camera", "카메라를 누르고 책을 비추면 그림이 움직여요!", 1, 2);
    Vec2 arrow{100, 100};
    shelf.prevHelpBtn = &shelfButton(scene, card, "PrevHelpBtn", "btn_left", "", arrow, shelf, &Shelf::PrevHelpBtn_Click);
    // The arrow's inner edge is 216 from the centre, clear of the help picture, which ends at 200.
    shelf.prevHelpBtn->transform().setAnchoredPosition({-266, 40});
    shelf.nextHelpBtn = &shelfButton(scene, card, "NextHelpBtn", "btn_right", "", arrow, shelf, &Shelf::NextHelpBtn_Click);
    shelf.nextHelpBtn->transform().setAnchoredPosition({266, 40});
    auto& close = shelfButton(scene, card, "HelpCloseBtn", "btn_close", "", {100, 100}, shelf, &Shelf::HelpPopupClose);
    // Leaves 8 units to the top and right edges of the 640 x 560 card.
    close.transform().setAnchoredPosition({262, 222});
    shelf.helpPopup = &help;

    // Made after the help popup and so over it. At 640 the card is near the height limit and
    // leaves 40 units above and below on a wide screen.
    auto& first = popup(scene, canvas, "FirstHelpPopup", "반가워요!", {640, 640});
    auto& firstCard = *first.findChild("Card");
    picture(scene, firstCard, "Welcome", "help_swipe", {440, 293}, {0, 74});
    Layout::text(scene, firstCard, "Line1", "책을 옆으로 밀면 다음 책들이 나와요.", 28, {0, -110}, {600, 44}, {0.25f, 0.25f, 0.35f, 1});
    Layout::text(scene, firstCard, "Line2", "책을 눌러 첫 책을 담아 보세요.", 28, {0, -152}, {600, 44}, {0.25f, 0.25f, 0.35f, 1});
    engine::Ref<Shelf> self(&shelf);
    shelf.fistHelpCloseBtn =
        &Layout::button(scene, firstCard, "FirstHelpCloseBtn", "<b>시작하기</b>", {260, 100}, {0, -250}, [self](engine::Button&) {
            if (self) self->FirstHelpPopupClose();
        });
    shelf.fistHelpCloseBtn->gameObject().getComponent<engine::Image>()->color = {0.3f, 0.75f, 0.45f, 1};
    shelf.firstHelpPopup = &first;
}

// A popup with its pictures, two lines and its two buttons: "Left_Btn" (do not show again)
// and "Right_Btn" (close).
GameObject& twoButtonPopup(Scene& scene, GameObject& canvas, const std::string& name, const std::string& title,
                           std::initializer_list<const char*> pictures, const std::string& first, const std::string& second, Shelf& shelf,
                           void (Shelf::*close)(GameObject&)) {
    auto& shade = popup(scene, canvas, name, title, {640, 620});
    auto& card = *shade.findChild("Card");
    // x is the centre of the first picture, chosen so that the row is centred. Two pictures of 290
    // stand at -150 and 150; a single one is 380 wide and stands at 0. Three would be 890 wide,
    // more than the 640 of the card.
    float width = pictures.size() > 1 ? 290 : 380, x = -(width + 10) * static_cast<float>(pictures.size() - 1) / 2;
    for (const char* sprite : pictures) {
        picture(scene, card, std::string("Picture_") + sprite, sprite, {width, width * 2 / 3}, {x, 72});
        x += width + 10;
    }
    Layout::text(scene, card, "Line1", first, 28, {0, -86}, {600, 44}, {0.25f, 0.25f, 0.35f, 1});
    Layout::text(scene, card, "Line2", second, 28, {0, -128}, {600, 44}, {0.25f, 0.25f, 0.35f, 1});
    engine::Ref<Shelf> self(&shelf);
    // Both buttons call the same operation and pass it their own object. The object's name is what
    // tells the two apart, so it is more than a label.
    for (auto [button, caption, at] : {std::tuple{"Left_Btn", "다시 보지 않기", -145.0f}, std::tuple{"Right_Btn", "닫기", 145.0f}})
        Layout::button(scene, card, button, caption, {270, 100}, {at, -226}, [self, close](engine::Button& b) {
            if (self) ((*self).*close)(b.gameObject());
        });
    return shade;
}

// The notice popup is made second and so lies over the AR popup when both are shown.
void buildStartPopups(Scene& scene, GameObject& canvas, Shelf& shelf) {
    shelf.ar_Popup = &twoButtonPopup(scene, canvas, "AR_Popup", "책이 살아 움직여요", {"help_camera", "help_3d"}, "카메라 버튼을 누르고",
                                     "책장을 비추면 그림이 움직여요!", shelf, &Shelf::Close_AR_Popup);
    shelf.notice_Popup = &twoButtonPopup(scene, canvas, "Notice_Popup", "알려 드려요", {"help_download"}, "담은 책은 인터넷이 없어도",
                                         "언제든 다시 볼 수 있어요.", shelf, &Shelf::Close_Notice_Popup);
}
}  // namespace

void buildShelfScene(Scene& scene) {
    auto& managerObject = Layout::screenAudio(scene, "qel_Main_ObjectManager",
                                              {"BtnSnd", "Main_BGM", "Swipe3", "CameraBtn", "CameraGage", "sub1_recycle", "CameraZoomIn",
                                               "Gage_Down", "Gage_Up", "Select", "FailEffect"});
    // Sits on the same object as the audio controller and comes before the builders, which all
    // fill its fields or bind its operations.
    auto& shelf = managerObject.addComponent<Shelf>();
    auto& packs = scene.createObject("AssetBundle_Manager");
    packs.setTag("AssetBundle_Manager");
    packs.addComponent<AssetBundle_Manager>();
    packs.addComponent<UpdateAssetBundle_Manager>();

    auto& canvas = Layout::canvas(scene, "Canvas");
    Layout::fill(scene, canvas, "Background", kBackground);
    buildHeader(scene, canvas, shelf);
    // Has to come before buildWorld, which ties the swipe area to the row of pages in this window.
    auto& pages = buildPages(scene, canvas, shelf);
    buildWorld(scene, shelf, pages, canvas);
    buildNavigation(scene, canvas, shelf);
    buildButtons(scene, canvas, shelf);
    // The cover: over the shelf's controls, under the popups, which stay usable. A tap on
    // it clicks, and during a download asks the child to wait for it, or to end it.
    auto& cover = Layout::fill(scene, canvas, "Dupge", {1, 1, 1, 0});
    shelf.dupgeObject = &cover;
    auto& message = cover.addComponent<DupgeMessage>();
    // The message's cover is the very object that carries it.
    message.dupge = &cover;
    engine::Ref<DupgeMessage> waitMessage(&message);
    engine::Ref<Shelf> self(&shelf);
    cover.addComponent<engine::Button>().addClickAction([self, waitMessage] {
        if (!self) return;
        // In the shelf's first frames, before its sounds are in place, the tap is silent.
        if (ShelfSounds::clip(self->engine(), "touch")) self->TouchSndFn();
        // The message is tested before RequestCancel runs, so nothing is requested when there is
        // no message to show. The result of the request is what DupgeMsg is given.
        if (self->IsDownLoading() && waitMessage) waitMessage->DupgeMsg(self->RequestCancel());
    });
    // The first-run help comes first, over the AR popup that waits under it.
    buildStartPopups(scene, canvas, shelf);
    // Last of all, so that both help popups lie over the cover and the start popups.
    buildHelpPopups(scene, canvas, shelf);
}
