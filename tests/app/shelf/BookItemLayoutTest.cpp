/*
 * Builds book items through BookItemLayout::build on a shelf scene with a shelf double, and checks
 * them both as objects and as pixels. ItemsOnTheShelf prepares the scene and hands out pages and
 * items on a 720 by 1280 canvas. One test presses a button through scripted input; the other draws
 * off screen, saves the picture, reads it back and compares neighbouring items. The places given
 * to the items and the regions compared must therefore change together.
 */
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/scenes/BookItemLayout.h"
#include "app/shelf/BookState_Controller.h"
#include "engine/core/Scene.h"
#include "engine/platform/DialogService.h"
#include "engine/sdl/SdlDisplay.h"
#include "engine/ui/Canvas.h"
#include "tests/support/AppRig.h"
#include "tests/support/ShelfDoubles.h"

namespace {

// The shelf screen with its sound table, a shelf double and pages to put items on.
struct ItemsOnTheShelf {
    // Owns the engine and with it the scene; the two pointers below only borrow objects from it.
    testing_support::ShelfApp shelfApp;
    testing_support::TestShelf* shelf = nullptr;
    engine::GameObject* canvas = nullptr;

    ItemsOnTheShelf() {
        auto& e = shelfApp.app.engine();
        // The scene must already hold an object with this tag, as the double is added to it
        // without a check.
        auto* holder = e.findWithTag("ObjectManager");
        shelf = &holder->addComponent<testing_support::TestShelf>();
        shelf->cover = &e.createObject("ShelfCover");
        canvas = &e.createObject("ItemsCanvas");
        // The same size as the off-screen display below, so one canvas unit is one pixel there.
        canvas->addComponent<engine::Canvas>().referenceResolution = {720, 1280};
    }
    engine::GameObject& page(const std::string& name, engine::Vec2 at) {
        auto& p = shelfApp.app.engine().createObject(name, canvas);
        p.transform().setSize({720, 1280});
        p.transform().setAnchoredPosition(at);
        return p;
    }
    BookState_Controller& item(engine::GameObject& onPage, int number, int slot, engine::Vec2 at) {
        BookState_Controller& made = BookItemLayout::build(shelfApp.app.engine().scenes().activeScene(), onPage, number, slot);
        // Set after build, so the caller's position replaces the one the layout gave.
        made.gameObject().transform().setAnchoredPosition(at);
        return made;
    }
};

// The mean difference of two regions of a picture, per channel.
double regionDifference(SDL_Surface* s, int ax, int bx, int y, int w, int h) {
    double sum = 0;
    for (int row = y; row < y + h; ++row)
        for (int col = 0; col < w; ++col)
            for (int c = 0; c < 3; ++c) {
                // Expects 4 bytes per pixel with the colours first; c stops at 2, which leaves
                // alpha out. Rows are stepped by pitch, as SDL may pad them beyond 4 * w bytes.
                auto* pa = static_cast<Uint8*>(s->pixels) + row * s->pitch + (ax + col) * 4 + c;
                auto* pb = static_cast<Uint8*>(s->pixels) + row * s->pitch + (bx + col) * 4 + c;
                sum += std::abs(*pa - *pb);
            }
    return sum / (3.0 * w * h);
}

}  // namespace

TEST(BookItemLayout, EveryPartIsThereUnderItsNameAndTheButtonsAreBound) {
    ItemsOnTheShelf shelf;
    auto& page = shelf.page("Page_0", {0, 0});
    BookState_Controller& item = shelf.item(page, 0, 0, {0, 0});
    shelf.shelfApp.app.frames(1);
    EXPECT_EQ(item.currentIndex, 0);
    EXPECT_TRUE(item.book && item.dim && item.lockDim && item.title && item.downLoadBar && item.conditionParent && item.download_Button &&
                item.x_Button && item.camera_Btn && item.item_dupge && item.downloadText());
    EXPECT_EQ(item.condition.size(), 3u);
    // NoDownLoad is a state in which the download button is both shown and active, so the tap can
    // reach it.
    item.SetBookState(BookItemState::NoDownLoad);
    // A script presses the download button through the real input, and the question comes.
    ASSERT_TRUE(shelf.shelfApp.app.play("tap Item_0/Book_Front/DownLoad_Button\nwait 90\n"));
    ASSERT_TRUE(shelf.shelfApp.app.engine().dialogs().anyShowing());
    EXPECT_EQ(shelf.shelfApp.app.engine().dialogs().top()->message(), "5개의 컨텐츠를 다운 받으시겠습니까?");
}

TEST(BookItemLayout, SixItemsInTheirSixStatesLookApart) {
    ItemsOnTheShelf shelf;
    auto& e = shelf.shelfApp.app.engine();
    auto display = engine::SdlDisplay::openOffscreen(720, 1280, e.log(), std::string(NURA_ASSETS_DIR) + "/sprites");
    ASSERT_NE(display, nullptr);
    // The hook holds display by reference, so no frame may run once display is gone.
    e.addFrameHook(engine::FramePhase::Drawing, [&] { display->draw(e); });
    auto& page = shelf.page("Page_0", {0, 0});
    const BookItemState states[] = {BookItemState::NoDownLoad, BookItemState::DownLoad,    BookItemState::Disable,
                                    BookItemState::Delete,     BookItemState::DeleteGuard, BookItemState::DeleteComplete};
    std::vector<BookState_Controller*> items;
    // Two columns and three rows: i = 3 gives x = -180 + 360 = 180 and y = 430 - 430 = 0. The item
    // number wraps after 3 while the slot runs on, so i = 5 is number 1 in slot 5.
    for (int i = 0; i < 6; ++i)
        items.push_back(
            &shelf.item(page, i % 4, i, {-180.0f + 360.0f * static_cast<float>(i % 2), 430.0f - 430.0f * static_cast<float>(i / 2)}));
    shelf.shelfApp.app.frames(1);
    // The cover would otherwise lie over the items in the picture.
    shelf.shelf->cover->setActive(false);
    for (int i = 0; i < 6; ++i) items[static_cast<std::size_t>(i)]->SetBookState(states[i]);
    shelf.shelfApp.app.frames(30);  // DeleteComplete's animation has ended
    std::string path = std::string(NURA_BUILD_DIR) + "/book-item-states.png";
    // The request is only noted here; the next frame draws the picture and saves it, so the result
    // is read after that frame.
    display->requestScreenshot(path);
    shelf.shelfApp.app.frames(1);
    ASSERT_EQ(display->screenshotResult(), std::optional<bool>(true));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // The loaded file may have another pixel layout, and regionDifference relies on 4 bytes per
    // pixel.
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // Items in one row are 360 pixels apart; the left one's rectangle starts at x 30, the
    // rows 430 pixels apart from the top.
    ASSERT_EQ(picture->w, 720);
    ASSERT_EQ(picture->h, 1280);
    for (int row = 0; row < 3; ++row) {
        int top = 430 * row;
        // The left centre is 360 - 180 = 180, and half of the 300 width takes it to 30; the right
        // one is 540 - 150 = 390. The top row's centre is 640 - 430 = 210, so its 420 pixels start
        // at 0, and the third row ends at 860 + 420 = 1280.
        double apart = regionDifference(picture, 30, 390, top, 300, 420);
        // Only the two states in a row are compared, such as Disable with Delete. The mean runs
        // from 0 to 255 per channel, so 5 asks for a visible change rather than a few stray
        // pixels.
        EXPECT_GT(apart, 5.0) << bookItemStateName(states[2 * row]) << " against " << bookItemStateName(states[2 * row + 1]);
    }
    SDL_FreeSurface(picture);
}
