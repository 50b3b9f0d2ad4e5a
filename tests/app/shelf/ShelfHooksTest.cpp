/*
 * Pins the numbers behind the item states and swipe directions, and checks that shelf sounds are
 * found by role key and played as the right clip.
 */
#include <gtest/gtest.h>

#include "app/audio/AudioManager.h"
#include "app/content/BookItemState.h"
#include "app/audio/ShelfSounds.h"
#include "app/content/SwipeState.h"
#include "tests/support/AppRig.h"

TEST(ShelfHooks, StatesAndDirectionsKeepTheirStoredValues) {
    struct Case {
        int stored;
        BookItemState state;
    };
    // Cast from the number to the state, so reordering or inserting a state fails here.
    for (auto c : {Case{1, BookItemState::NoDownLoad},
                   {2, BookItemState::DownLoad},
                   {3, BookItemState::Disable},
                   {4, BookItemState::Delete},
                   {5, BookItemState::DeleteGuard},
                   {6, BookItemState::DeleteComplete}})
        EXPECT_EQ(static_cast<BookItemState>(c.stored), c.state) << c.stored;
    EXPECT_EQ(static_cast<int>(SwipeState::Left), 1);
    EXPECT_EQ(static_cast<int>(SwipeState::Right), 2);
    EXPECT_EQ(static_cast<int>(SwipeState::Up), 3);
    EXPECT_EQ(static_cast<int>(SwipeState::Down), 4);
}

TEST(ShelfHooks, ShelfSoundsPlayByTheirRoleKey) {
    testing_support::ShelfApp shelf;
    auto& app = shelf.app;
    EXPECT_EQ(ShelfSounds::table().size(), 11u);
    for (const char* key : {"cameraGage", "gage_Up", "select"}) ShelfSounds::play(app.engine(), key);
    std::vector<std::string> clips;
    for (auto& e : app.traced("sound")) clips.push_back(e["clip"]);
    ASSERT_GE(clips.size(), 3u);
    // Only the last three clips are compared, as opening the shelf may have played others before.
    // The size check above keeps end() - 3 inside the list.
    EXPECT_EQ(std::vector<std::string>(clips.end() - 3, clips.end()), (std::vector<std::string>{"CameraGage", "Gage_Up", "Select"}));
    // An unknown key throws rather than staying silent.
    EXPECT_THROW(ShelfSounds::play(app.engine(), "nope"), MissingClipError);
}
