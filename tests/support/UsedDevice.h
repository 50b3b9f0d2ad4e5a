#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "app/content/BookFolder.h"
#include "app/core/PrefsValues.h"
#include "app/shelf/qel_Main_ObjectManager.h"
#include "engine/core/Engine.h"
#include "engine/storage/PrefsStore.h"
#include "tests/support/AppRig.h"

namespace testing_support {

// A device the app has run on before: its first-run questions and popups are behind it,
// the books in `offered` are on the shelf, and those in `downloaded` (book numbers) have
// their demo pack in their book folder as a download leaves it. Made before the app starts;
// false when the store could not be written.
inline bool prepareUsedDevice(engine::Engine& engine, const std::set<int>& offered, const std::set<int>& downloaded) {
    std::vector<int> use(10, 0), version(10, 0), done(10, 0);
    for (int book : offered) use[static_cast<std::size_t>(book - 1)] = 1;
    for (int book : downloaded) {
        version[static_cast<std::size_t>(book - 1)] = 1;
        done[static_cast<std::size_t>(book - 1)] = 1;
        std::string folder = BookFolder::fullPath(engine, book - 1);
        std::filesystem::create_directories(folder);
        std::filesystem::copy(std::string(NURA_DEMO_PACKS_DIR) + "/" + BookFolder::twoDigits(book - 1), folder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    auto& prefs = engine.prefs();
    prefs.setString("IsPermissionSave", "F");
    prefs.setString("IsInit", "True");
    prefs.setString("bookUse", PrefsValues::intArrayText(use));
    prefs.setString("bookVersion", PrefsValues::intArrayText(version));
    prefs.setString("bookDownLoad", PrefsValues::intArrayText(done));
    for (const char* seen : {"IsFirstHelpPopup", "IsArPopup", "IsNoticePopup"}) prefs.setString(seen, "True");
    return prefs.save();
}

// The app started offline on a used Android device and come to its real shelf, which
// takes touches: `offered` books on it, `downloaded` ones with their packs.
struct UsedShelf {
    explicit UsedShelf(const std::set<int>& offered, const std::set<int>& downloaded, const EngineRig::Tweak& tweak = nullptr)
        : app(
              service.address(),
              [&](engine::EngineSetup& setup) {
                  offline(setup);
                  setup.platform = engine::PlatformKind::Android;
                  if (tweak) tweak(setup);
              },
              ShelfScreen::Real) {
        EXPECT_TRUE(prepareUsedDevice(app.engine(), offered, downloaded));
        app.start();
        app.runUntil([&] { return shelf() && shelf()->IsSwipe() && !shelf()->dupge()->activeSelf(); }, 3000, "the shelf to take touches");
    }
    qel_Main_ObjectManager* shelf() { return app.engine().findComponent<qel_Main_ObjectManager>(); }

    FakeService service;
    AppRig app;
};

}  // namespace testing_support
