#include <gtest/gtest.h>

#include "app/AppOptions.h"

namespace {
std::optional<AppOptions> parse(std::vector<std::string> args, std::string& error) {
    return AppOptions::parse(args, error);
}
}  // namespace

TEST(AppOptions, DefaultsAreAnOnlineAndroidPhoneWithEverythingGranted) {
    std::string error;
    auto options = parse({}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->platform, engine::PlatformKind::Android);
    EXPECT_EQ(options->network, engine::Reachability::LocalNetwork);
    EXPECT_FALSE(options->permissionAnswer);
    EXPECT_EQ(options->fps, 60);
    EXPECT_EQ(options->maxFrames, -1);
    EXPECT_EQ(options->width, 720);
    EXPECT_EQ(options->height, 1280);
}

TEST(AppOptions, ReadsEveryOption) {
    std::string error;
    auto options = parse({"--headless", "--data-dir", "/tmp/d", "--platform", "ios", "--network", "none",
                          "--permissions", "forever-denied", "--script", "s.txt", "--trace", "t.jsonl", "--fps",
                          "30", "--max-frames", "100", "--size", "1080x1920"},
                         error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->dataDir, "/tmp/d");
    EXPECT_EQ(options->platform, engine::PlatformKind::IPhone);
    EXPECT_EQ(options->network, engine::Reachability::NotReachable);
    EXPECT_EQ(options->permissionAnswer, engine::PermissionAnswer::DeniedForGood);
    EXPECT_EQ(options->script, "s.txt");
    EXPECT_EQ(options->trace, "t.jsonl");
    EXPECT_EQ(options->fps, 30);
    EXPECT_EQ(options->maxFrames, 100);
    EXPECT_EQ(options->width, 1080);
    EXPECT_EQ(options->height, 1920);
}

TEST(AppOptions, BadValuesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--platform", "windows"}, "--platform takes android, ios, editor or other, not 'windows'"},
        {{"--network", "wifi"}, "--network takes none, carrier or local, not 'wifi'"},
        {{"--permissions", "maybe"}, "--permissions takes granted, denied or forever-denied, not 'maybe'"},
        {{"--fps", "0"}, "--fps takes a number of frames a second from 1 to 1000, not '0'"},
        {{"--fps", "fast"}, "--fps takes a number of frames a second from 1 to 1000, not 'fast'"},
        {{"--max-frames", "-1"}, "--max-frames takes a whole number, not '-1'"},
        {{"--size", "720"}, "--size takes WIDTHxHEIGHT in pixels, not '720'"},
        {{"--size", "0x100"}, "--size takes WIDTHxHEIGHT in pixels, not '0x100'"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--colour"}, "unknown option '--colour'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}
