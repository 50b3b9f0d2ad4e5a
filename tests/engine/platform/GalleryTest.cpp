/*
 * Checks what platform services leave behind: pictures in an album folder, recorded broadcasts and
 * activities, and the trace lines that report events. Files go into a temporary directory and are
 * read back raw, while the services are asked what they recorded. A trace is created before the
 * services built on it, and must be opened before the events that should reach its file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/FolderGallery.h"
#include "engine/platform/HostActivity.h"
#include "tests/support/EngineRig.h"

using testing_support::EngineRig;
using testing_support::TempDir;

namespace {
// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(FolderGallery, SavesIntoTheAlbumOnlyWhenGrantedAndReplacesAnEarlierPicture) {
    TempDir dir;
    testing_support::QuietLog quiet;
    engine::FolderGallery gallery(dir.path() + "/gallery", quiet.trace);
    auto first = gallery.saveImageToAlbum({1, 2, 3}, "앨범", "a.png");
    EXPECT_TRUE(first.saved);
    EXPECT_EQ(first.permission, engine::GalleryPermission::Granted);
    EXPECT_TRUE(gallery.saveImageToAlbum({9}, "앨범", "a.png").saved);
    // The first save wrote three bytes. Reading back just one shows that the old picture was
    // replaced whole, with no tail left.
    EXPECT_EQ(read(dir.path() + "/gallery/앨범/a.png"), std::string(1, '\x09'));
    // The .part name must not remain after a finished save.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/gallery/앨범/a.png.part"));

    // Names that would lead out of the album folder are refused, and so is a picture without
    // bytes.
    EXPECT_FALSE(gallery.saveImageToAlbum({1}, "..", "b.png").saved);
    EXPECT_FALSE(gallery.saveImageToAlbum({1}, "앨범", "../b.png").saved);
    EXPECT_FALSE(gallery.saveImageToAlbum({}, "앨범", "c.png").saved);

    gallery.setPermission(engine::GalleryPermission::Denied);
    auto denied = gallery.saveImageToAlbum({1}, "앨범", "d.png");
    EXPECT_FALSE(denied.saved);
    EXPECT_EQ(denied.permission, engine::GalleryPermission::Denied);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/gallery/앨범/d.png"));
    EXPECT_EQ(gallery.requestPermission(true), engine::GalleryPermission::Denied);
}

TEST(HostActivity, TheMediaScannerBroadcastIsTracedWithItsPath) {
    TempDir dir;
    testing_support::QuietLog quiet;
    ASSERT_TRUE(quiet.trace.open(dir.path() + "/trace.jsonl"));
    engine::HostActivity activity(quiet.trace);
    activity.sendBroadcast(engine::HostActivity::kMediaScannerScanFile, "file:///d/DCIM/a b.png");
    activity.sendBroadcast("other.action", "content://x");
    ASSERT_EQ(activity.broadcasts().size(), 2u);
    std::string text = read(dir.path() + "/trace.jsonl");
    EXPECT_NE(text.find(R"("event":"media_scan","path":"/d/DCIM/a b.png")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("event":"broadcast","action":"other.action")"), std::string::npos) << text;
}

TEST(HostActivity, TheAppSettingsIntentOpensThePermissionsSettingsPageAndAnyOtherStartsNothing) {
    using Intent = engine::HostActivity::Intent;
    EngineRig rig;
    auto& activity = rig.engine().get<engine::HostActivity>();
    struct Case {
        Intent intent;
        bool started;
    };
    // The first intent has both the settings action and the package: prefix. The second lacks the
    // prefix and the third has another action, and either is enough to start nothing.
    const Case cases[] = {
        {{engine::HostActivity::kApplicationDetailsSettings,
          "package:kr.nura.science",
          {engine::HostActivity::kCategoryDefault},
          engine::HostActivity::kFlagActivityNewTask},
         true},
        {{engine::HostActivity::kApplicationDetailsSettings, "kr.nura.science", {}, 0}, false},
        {{"android.intent.action.VIEW", "package:kr.nura.science", {}, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(activity.startActivity(c.intent), c.started) << c.intent.action << " " << c.intent.dataUri;
    EXPECT_EQ(rig.permissions().settingsOpenedFor(), (std::vector<std::string>{"kr.nura.science"}));
    // Refused intents are recorded too, while the settings page above was opened just once.
    EXPECT_EQ(activity.activities().size(), 3u);
    EXPECT_EQ(activity.activities()[0].categories, (std::vector<std::string>{"android.intent.category.DEFAULT"}));

    // Without a permission service nothing answers, not even the settings intent.
    testing_support::QuietLog quiet;
    engine::HostActivity alone(quiet.trace);
    EXPECT_FALSE(alone.startActivity(cases[0].intent));
}

TEST(Trace, ListenersHearEveryEventEvenWithoutAFileAndMayStopWhileHearing) {
    testing_support::QuietLog quiet;
    std::vector<std::string> heard;
    engine::Trace::ListenerId id = 0;
    // The lambda holds id by reference because its value is known only once listen() returns,
    // which is before the first emit.
    id = quiet.trace.listen([&](const nlohmann::ordered_json& line) {
        heard.push_back(line["event"].get<std::string>() + ":" + line.value("n", std::string()));
        // A listener may remove itself during its own call. The event c then goes unheard.
        if (heard.size() == 2) quiet.trace.stopListening(id);
    });
    quiet.trace.emit("a", {{"n", "1"}});
    quiet.trace.emit("b", {{"n", "2"}});
    quiet.trace.emit("c");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:1", "b:2"}));
}
