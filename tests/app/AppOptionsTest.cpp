/*
 * Checks how a list of command-line words and one environment value become an AppOptions, or a
 * refusal with its message. Most tests go through a small helper that leaves the environment value
 * out unless a test gives one. An accepted line yields a filled optional whose fields are compared
 * one by one; a refused line yields an empty one, and its error text is compared word for word.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "app/AppOptions.h"

#include "engine/net/Network.h"
#include "engine/platform/PlatformKind.h"

namespace {
// The environment's service address is an argument here, so a test chooses it itself; null stands
// for a variable that is not set.
std::optional<AppOptions> parse(std::vector<std::string> args, std::string& error, const char* environment = nullptr) {
    return AppOptions::parse(args, error, environment);
}
}  // namespace

TEST(AppOptions, DefaultsAreAnOnlineAndroidPhoneWithEverythingGranted) {
    std::string error;
    auto options = parse({}, error);
    // An assertion that ends the test, since the lines below read through the optional and must
    // not do so when it is empty.
    ASSERT_TRUE(options);
    EXPECT_EQ(options->platform, engine::PlatformKind::Android);
    EXPECT_EQ(options->network, engine::Reachability::LocalNetwork);
    EXPECT_EQ(options->permissions, AppOptions::PermissionMode::Granted);
    EXPECT_FALSE(options->settingsPageGrants);
    EXPECT_EQ(options->service, "");
    EXPECT_EQ(options->fps, 60);
    // The value when no limit is given. It can't be asked for by hand: the table of bad values has
    // "--max-frames -1" refused.
    EXPECT_EQ(options->maxFrames, -1);
    EXPECT_EQ(options->width, 720);
    EXPECT_EQ(options->height, 1280);
    EXPECT_EQ(options->videoScreen, VideoScreenKind::Texture);
    EXPECT_FALSE(options->keepShape);
}

// Each value differs from its default, so an option that was read but not stored would fail its
// check. For example, fps goes from 60 to 30 and the size from 720 by 1280 to 1080 by 1920.
TEST(AppOptions, ReadsEveryOption) {
    std::string error;
    auto options = parse({"--headless",      "--keep-shape",
                          "--data-dir",      "/tmp/d",
                          "--platform",      "ios",
                          "--network",       "none",
                          "--permissions",   "forever-denied",
                          "--settings-page", "grant",
                          "--service",       "http://127.0.0.1:9000/",
                          "--script",        "s.txt",
                          "--trace",         "t.jsonl",
                          "--fps",           "30",
                          "--max-frames",    "100",
                          "--size",          "1080x1920",
                          "--camera",        "video:clip.mp4",
                          "--video-screen",  "engine",
                          "--open-content",  "qel_sub1_book03",
                          "--book",          "3"},
                         error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_TRUE(options->keepShape);
    EXPECT_EQ(options->dataDir, "/tmp/d");
    EXPECT_EQ(options->platform, engine::PlatformKind::IPhone);
    EXPECT_EQ(options->network, engine::Reachability::NotReachable);
    EXPECT_EQ(options->permissions, AppOptions::PermissionMode::ForeverDenied);
    EXPECT_TRUE(options->settingsPageGrants);
    // Given with a closing slash and kept without it.
    EXPECT_EQ(options->service, "http://127.0.0.1:9000");
    EXPECT_EQ(options->script, "s.txt");
    EXPECT_EQ(options->trace, "t.jsonl");
    EXPECT_EQ(options->fps, 30);
    EXPECT_EQ(options->maxFrames, 100);
    EXPECT_EQ(options->width, 1080);
    EXPECT_EQ(options->height, 1920);
    // Kept as typed, with the kind of source still in front of the file name.
    EXPECT_EQ(options->camera, "video:clip.mp4");
    EXPECT_EQ(options->videoScreen, VideoScreenKind::Engine);
    EXPECT_EQ(options->openContent, "qel_sub1_book03");
    EXPECT_EQ(options->book, 3);
}

TEST(AppOptions, VersionIsAskedForOnItsOwn) {
    std::string error;
    auto options = AppOptions::parse({"--version"}, error, nullptr);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->version);
    EXPECT_FALSE(options->help);
    // The help text must name the option too.
    EXPECT_NE(std::string(AppOptions::usage()).find("--version"), std::string::npos);
}

TEST(AppOptions, BadValuesAreRefusedWithAReason) {
    // A command line to refuse and the whole message expected for it.
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Some rows sit just past a limit: 0 frames a second where 1 is the least, book 11 where 10 is
    // the last. "0x100" has the right form but a width of 0. The last two rows are an option at
    // the end of the line with no value after it, and an option that is not known.
    const Case cases[] = {
        {{"--platform", "windows"}, "--platform takes android, ios, editor or other, not 'windows'"},
        {{"--network", "wifi"}, "--network takes none, carrier or local, not 'wifi'"},
        {{"--permissions", "maybe"}, "--permissions takes granted, denied, forever-denied or ask, not 'maybe'"},
        {{"--settings-page", "yes"}, "--settings-page takes grant or keep, not 'yes'"},
        {{"--service", "ftp://host"}, "--service takes an http:// or https:// address, not 'ftp://host'"},
        {{"--fps", "0"}, "--fps takes a number of frames a second from 1 to 1000, not '0'"},
        {{"--fps", "fast"}, "--fps takes a number of frames a second from 1 to 1000, not 'fast'"},
        {{"--max-frames", "-1"}, "--max-frames takes a whole number, not '-1'"},
        {{"--size", "720"}, "--size takes WIDTHxHEIGHT in pixels, not '720'"},
        {{"--size", "0x100"}, "--size takes WIDTHxHEIGHT in pixels, not '0x100'"},
        {{"--camera", "file:"}, "--camera takes webcam, webcam:N, file:PICTURE or video:FILE, not 'file:'"},
        {{"--camera", "/dev/video0"}, "--camera takes webcam, webcam:N, file:PICTURE or video:FILE, not '/dev/video0'"},
        {{"--video-screen", "native"}, "--video-screen takes texture or engine, not 'native'"},
        {{"--open-content", "../x"}, "--open-content takes a content name of letters, digits and _, not '../x'"},
        {{"--book", "11"}, "--book takes a book number from 1 to 10, not '11'"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--colour"}, "unknown option '--colour'"},
    };
    for (const auto& c : cases) {
        // New for each row, so a message left by the row before can't pass for this one's.
        std::string error;
        EXPECT_FALSE(parse(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(AppOptions, ServiceComesFromTheCommandLineElseTheEnvironment) {
    std::string error;
    auto fromEnvironment = parse({}, error, "https://books.example/");
    ASSERT_TRUE(fromEnvironment);
    EXPECT_EQ(fromEnvironment->service, "https://books.example");
    // Both addresses are valid here, so the result shows that the command line wins.
    auto fromLine = parse({"--service", "http://127.0.0.1:7000"}, error, "https://books.example");
    ASSERT_TRUE(fromLine);
    EXPECT_EQ(fromLine->service, "http://127.0.0.1:7000");
    // The environment's value is held to the same rule as the option, but the message names the
    // variable, which tells the user where the bad address came from.
    EXPECT_FALSE(parse({}, error, "books.example"));
    EXPECT_EQ(error, "NURA_SERVICE takes an http:// or https:// address, not 'books.example'");
}
