#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "app/core/AppVersion.h"
#include "app/core/DataManager.h"
#include "engine/platform/DialogService.h"
#include "engine/storage/PrefsStore.h"
#include "tests/support/AppProcess.h"
#include "tests/support/AppRig.h"
#include "tests/support/CuttingProxy.h"
#include "tests/support/DemoRoot.h"
#include "tests/support/HugePicture.h"
#include "tests/support/PackFiles.h"
#include "tests/support/EngineRig.h"
#include "tools/ContentService.h"

using testing_support::DemoService;
using testing_support::runApp;
using testing_support::RunResult;
using testing_support::startApp;
using testing_support::TempDir;

namespace {

// How far two pictures of the same size are apart: the largest difference of a colour
// channel at any pixel; -1 when either cannot be read or their sizes differ.
int largestDifference(const std::string& pathA, const std::string& pathB) {
    auto load = [](const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (loaded) SDL_FreeSurface(loaded);
        return rgba;
    };
    SDL_Surface* a = load(pathA);
    SDL_Surface* b = load(pathB);
    int largest = -1;
    if (a && b && a->w == b->w && a->h == b->h) {
        largest = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x) {
                const auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch + x * 4;
                const auto* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch + x * 4;
                for (int c = 0; c < 4; ++c) largest = std::max(largest, std::abs(pa[c] - pb[c]));
            }
    }
    if (a) SDL_FreeSurface(a);
    if (b) SDL_FreeSurface(b);
    return largest;
}

}  // namespace

TEST(HeadlessRun, StartRoadToTheShelfAgainstTheContentService) {
    DemoService demo;
    TempDir dir;
    RunResult run = runApp(dir,
                           "until scene qel_Main timeout 20\n"
                           "key back\n"
                           "wait 3\n"
                           "quit\n",
                           demo.flag());
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto* start = run.first("start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ((*start)["data_dir"], dir.path() + "/data");
    EXPECT_EQ((*start)["persistent_data_path"], dir.path() + "/data/sdcard/Android/data/kr.nura.science/files");

    std::vector<std::string> milestones;
    for (const auto& e : run.trace) {
        std::string name = e["event"];
        if (name == "scene") milestones.push_back("scene " + e["name"].get<std::string>());
        if (name == "request") milestones.push_back("request " + std::to_string(e["status"].get<int>()));
        if (name == "quit_popup" || name == "quit" || name == "dialog") milestones.push_back(name);
    }
    EXPECT_EQ(milestones, (std::vector<std::string>{"scene Permission", "scene Start", "request 200", "request 200", "scene qel_Main",
                                                    "quit_popup", "quit"}));
    for (const auto& e : run.trace) EXPECT_TRUE(e.contains("frame") && e.contains("time")) << e.dump();

    testing_support::QuietLog quiet;
    engine::PrefsStore prefs(dir.path() + "/data/prefs.db", quiet.log);
    EXPECT_EQ(prefs.getString("IsPermissionSave"), "F");
    EXPECT_EQ(prefs.getString("IsInit"), "True");
    EXPECT_EQ(prefs.getString("IsMute"), "False");
    EXPECT_EQ(prefs.getString("bookUse"), "[1,1,1,1,1,1,0,0,0,0]");
    EXPECT_EQ(prefs.getString("bookVersion"), "[0,0,0,0,0,0,0,0,0,0]");
    demo.service.stop();
    EXPECT_NE(demo.log.str().find("GET /service/list_cdn.aspx?appid=2131 -> 200"), std::string::npos);
}

TEST(HeadlessRun, NewerAppVersionShowsTheUpdateDialogAndConfirmingOpensTheStore) {
    TempDir root;
    std::filesystem::create_directories(root.path() + "/service/2131");
    std::ofstream(root.path() + "/service/2131/version.json") << R"({"Version":14,"upDataURL":"https://store.example/nura"})";
    std::ostringstream log;
    ContentService service(root.path(), log);
    ASSERT_TRUE(service.start("127.0.0.1", 0));
    TempDir dir;
    RunResult run = runApp(dir, "until dialog timeout 20\ndialog press \"확인\"\nwait 2\n", "--service " + service.baseUrl());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.first("dialog"), nullptr);
    EXPECT_EQ((*run.first("dialog"))["buttons"], nlohmann::json::array({"종료", "확인"}));
    ASSERT_NE(run.first("open_url"), nullptr);
    EXPECT_EQ((*run.first("open_url"))["url"], "https://store.example/nura");
    EXPECT_NE(run.first("quit"), nullptr);
}

TEST(HeadlessRun, QuitPopupClosedWithNoAndQuitWithYes) {
    TempDir dir;
    RunResult run = runApp(dir,
                           "until scene qel_Main timeout 20\n"
                           "key back\nwait 2\ntap BackCanvas/No\nwait 2\n"
                           "key back\nwait 2\ntap BackCanvas/Yes\nwait 5\n",
                           "--network none");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> road;
    for (const auto& e : run.trace) {
        if (e["event"] == "quit_popup") road.push_back(e["shown"] ? "popup shown" : "popup hidden");
        // The title's hello comes first and the shelf's music plays under the popup; the road
        // is the popup's own sounds.
        if (e["event"] == "sound" && e["clip"] != "Main_BGM" && e["clip"] != DataManager::kTitleClip)
            road.push_back("sound " + e["clip"].get<std::string>());
        if (e["event"] == "quit") road.push_back("quit");
    }
    EXPECT_EQ(road, (std::vector<std::string>{"popup shown", "sound BtnSnd", "popup hidden", "popup shown", "sound BtnSnd", "quit"}));
}

TEST(HeadlessRun, OfflineStartOpensTheShelfWithoutRequests) {
    TempDir dir;
    RunResult run = runApp(dir, "until scene qel_Main timeout 20\nquit\n", "--network none");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.first("request"), nullptr);
    EXPECT_EQ(run.first("dialog"), nullptr);
}

TEST(HeadlessRun, FailedUntilEndsTheRunWithItsMessageAndExitCodeOne) {
    TempDir dir;
    RunResult run = runApp(dir, "until dialog timeout 0.2\nquit\n", "--network none");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("script line 1: until dialog: not reached after 0.2 s"), std::string::npos) << run.output;
    EXPECT_EQ(run.first("quit"), nullptr);
}

TEST(HeadlessRun, BadCommandLineOrScriptIsAUsageError) {
    TempDir dir;
    RunResult badOption = runApp(dir, "quit\n", "--network wifi");
    EXPECT_EQ(badOption.exitCode, 2);
    EXPECT_NE(badOption.output.find("--network takes none, carrier or local"), std::string::npos);

    RunResult badScript = runApp(dir, "jump\n");
    EXPECT_EQ(badScript.exitCode, 2);
    EXPECT_NE(badScript.output.find("script line 1: unknown action 'jump'"), std::string::npos);

    RunResult endless = runApp(dir, "wait infs\n");
    EXPECT_EQ(endless.exitCode, 2);
    EXPECT_NE(endless.output.find("script line 1: expected 'wait FRAMES'"), std::string::npos) << endless.output;

    std::string folderRun =
        std::string(NURA_BIN) + " --headless --data-dir '" + dir.path() + "/data' --script '" + dir.path() + "' > /dev/null 2>&1";
    int status = std::system(folderRun.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

TEST(HeadlessRun, TheCameraShowsAChosenPictureAndRefusesOneItCannotRead) {
    TempDir dir;
    std::string page = std::string(NURA_ASSETS_DIR) + "/sprites/qel_000_03_3D.png";
    RunResult shown = runApp(dir, "camera \"" + page + "\"\nquit\n", "--network none");
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    ASSERT_NE(shown.first("camera_picture"), nullptr);
    EXPECT_EQ((*shown.first("camera_picture"))["path"], page);

    RunResult missing = runApp(dir, "camera /no/such/page.png\nquit\n", "--network none");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("the picture /no/such/page.png cannot be read"), std::string::npos) << missing.output;

    RunResult badOption = runApp(dir, "quit\n", "--camera file:/no/such/page.png");
    EXPECT_EQ(badOption.exitCode, 2);
    EXPECT_NE(badOption.output.find("--camera: the picture /no/such/page.png cannot be read"), std::string::npos) << badOption.output;
}

TEST(HeadlessRun, AFailingHugeScriptLineIsSaidOnceAndShort) {
    TempDir dir;
    std::string caption(10 * 1024 * 1024, 'c');
    RunResult run = runApp(dir, "dialog press \"" + caption + "\"\n", "--network none");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_LT(run.output.size(), 20000u);
    std::size_t said = 0;
    for (auto at = run.output.find("script line 1: dialog press"); at != std::string::npos;
         at = run.output.find("script line 1: dialog press", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << run.output.substr(0, 2000);
}

TEST(HeadlessRun, MaxFramesStopsARunWithoutAScript) {
    TempDir dir;
    std::string command = std::string(NURA_BIN) + " --headless --fps 500 --max-frames 20 --data-dir '" + dir.path() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(HeadlessRun, ScreensLookAsTheyDidOnTheEarlierDrawingPath) {
    // The pictures in tests/data/screens were first taken with the SDL 2D renderer the app
    // used before it drew through GL ES, and each taken again when its screen changed on
    // purpose (the shelf under the quit popup, the update dialog's wrapped text, the
    // permission icons, the start screen's title art, and all four for the child's look:
    // picture buttons, covers of the books' subjects, the title art in Korean); the drawing
    // must give the same
    // pixels, up to the rounding of blending (a channel may differ by 2 at most).
    TempDir dir;
    std::filesystem::copy(NURA_DEMO_ROOT, dir.path() + "/root", std::filesystem::copy_options::recursive);
    std::ofstream(dir.path() + "/root/service/2131/version.json") << R"({"Version":99,"upDataURL":"https://store.example/nura"})";
    DemoService newer(dir.path() + "/root");
    struct Case {
        const char* name;
        std::string script;
        std::string options;
    };
    const Case cases[] = {
        {"permission", "until scene Permission timeout 10\nwait 1s\n", "--permissions ask --network none"},
        {"start", "until scene Start timeout 10\n", "--network none"},
        {"quit", "until scene qel_Main timeout 20\nwait 0.5s\nkey back\nwait 0.5s\n", "--network none"},
        {"update", "until dialog timeout 20\nwait 3\n", newer.flag()},
    };
    for (const auto& c : cases) {
        TempDir run;
        std::string shot = run.path() + "/" + c.name + ".png";
        RunResult result = runApp(run, c.script + "screenshot " + shot + "\nquit\n", c.options);
        ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.output;
        EXPECT_LE(largestDifference(shot, std::string(NURA_SCREENS_DIR) + "/" + c.name + ".png"), 2) << c.name;
        EXPECT_GE(largestDifference(shot, std::string(NURA_SCREENS_DIR) + "/" + c.name + ".png"), 0) << c.name;
    }
}

// A script of demo/, its pictures named from the build's folder as the project's scripts
// name them from the project's.
std::string demoScript(const std::string& name) {
    std::ifstream file(std::string(NURA_DEMO_ROOT) + "/../" + name);
    std::stringstream script;
    script << file.rdbuf();
    std::string text = script.str();
    const std::string relative = " build/", absolute = std::string(" ") + NURA_BUILD_DIR + "/";
    for (auto at = text.find(relative); at != std::string::npos; at = text.find(relative, at + absolute.size()))
        text.replace(at, relative.size(), absolute);
    return text;
}

// A run of the app against the content service serving the demo catalogue.
struct DemoRun {
    RunResult play(const std::string& script) {
        EXPECT_TRUE(root.ok());
        return runApp(dir, script, demo.flag());
    }
    std::string bookFolder(const std::string& book) const {
        return dir.path() + "/data/sdcard/Android/data/kr.nura.science/files/Data/" + book;
    }
    testing_support::DemoRoot root;
    DemoService demo{root.path()};
    TempDir dir;
};

TEST(HeadlessRun, TheShelfRoadDownloadsPagesDeletesAndOpensTheCamera) {
    DemoRun demoRun;
    RunResult run = demoRun.play(demoScript("shelf-road.script"));
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::vector<std::string> road;
    for (const auto& e : run.trace) {
        std::string name = e["event"];
        if (name == "page") road.push_back("page " + std::to_string(e["num"].get<int>()));
        if (name == "scene") road.push_back("scene " + e["name"].get<std::string>());
        if (name == "dialog" && e.value("shown", false)) road.push_back("dialog");
        if (name == "item_state" && e["slot"].get<int>() < 2 && e["state"] != "Disable" && e["state"] != "DeleteGuard")
            road.push_back(std::to_string(e["slot"].get<int>()) + " " + e["state"].get<std::string>());
    }
    std::string joined;
    for (const auto& r : road) joined += r + "; ";
    for (const char* milestone : {"0 DownLoad; ", "page 1; page 2; page 0; ", "0 Delete; ", "0 DeleteComplete; ",
                                  "0 NoDownLoad; 1 NoDownLoad; ", "1 DownLoad; ", "scene qel_Loading; scene qel_AR; "})
        EXPECT_NE(joined.find(milestone), std::string::npos) << milestone << " in " << joined;
    EXPECT_LT(joined.find("0 DeleteComplete"), joined.find("1 DownLoad"));

    EXPECT_FALSE(std::filesystem::exists(demoRun.bookFolder("01"))) << "book 1 was deleted";
    EXPECT_TRUE(std::filesystem::exists(demoRun.bookFolder("02/AssetBundleInfo.txt")));
    EXPECT_TRUE(std::filesystem::exists(demoRun.bookFolder("02/qel_002_01.bundle")));
    testing_support::QuietLog quiet;
    engine::PrefsStore prefs(demoRun.dir.path() + "/data/prefs.db", quiet.log);
    EXPECT_EQ(prefs.getString("bookDownLoad"), "[0,1,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(prefs.getString("bookVersion"), "[0,1,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(prefs.getString("IsArPopup"), "True");
    EXPECT_EQ(prefs.getString("IsFirstHelpPopup"), "True");
    int bookTwoInfo = 0;
    for (const auto& e : run.trace)
        if (e["event"] == "request" && e["url"].get<std::string>().find("/packs/02/AssetBundleInfo.txt") != std::string::npos)
            ++bookTwoInfo;
    EXPECT_EQ(bookTwoInfo, 2) << "the download and the camera's update check";
}

// Twenty rounds of a book's camera, its page's video and back to the shelf, with the demo
// pages: what a round makes goes with its scenes, so that the memory on the shelf after the
// last rounds is what it was after the second ones (the first loads what stays for good).
// The least of three readings is compared at each end: on a busy machine the allocator
// may hold one more picture's worth for a round, which is not memory kept.
TEST(HeadlessRun, TwentyRoundsOfCameraVideoAndShelfLeaveTheMemoryAsItWas) {
#if defined(NURA_ADDRESS_SANITIZER)
    // The sanitizer's allocator holds what is freed aside for a while, so the resident memory
    // says nothing of the program's there; its leak checker finds what is kept there instead.
    GTEST_SKIP() << "resident memory is not the program's under the address sanitizer";
#endif
    const std::string pages = std::string(NURA_BUILD_DIR) + "/demo/pages/";
    std::string script =
        "until scene qel_Main timeout 20\nwait 0.3s\ntap FirstHelpCloseBtn\nwait 0.3s\n"
        "tap AR_Popup/Card/Left_Btn\nwait 0.3s\ntap Item_2/Book_Front/DownLoad_Button\n"
        "until dialog timeout 5\ndialog press \"확인\"\n"
        "until event item_state slot=2 state=DownLoad timeout 30\nwait 0.3s\n";
    DemoRun demoRun;
    const std::string covered = testing_support::writeHugePng(demoRun.dir.path() + "/covered.png", 800, 600);
    constexpr int kRounds = 20;
    auto compared = [](int round) { return (round >= 2 && round <= 4) || round > kRounds - 3; };
    for (int round = 1; round <= kRounds; ++round) {
        script += "camera " + pages +
                  "qel_033_02_2D.png\ntap Item_2/Book_Front/Camera_Btn\nuntil scene qel_AR timeout 30\n"
                  "until event page_found tracker=qel_033_02_2D timeout 10\nuntil scene qel_Ani timeout 20\n"
                  "until event video state=first_frame timeout 10\n"
                  // The camera covered on the way back, long enough for the camera screen to
                  // take the page as gone, so that the next round finds it anew; a black
                  // picture gives the tracker nothing to match, so the wait costs little.
                  "camera " +
                  covered +
                  "\n"
                  "tap BackBtn\nuntil scene qel_AR timeout 20\nwait 1.2s\ntap BackBtn\nuntil scene qel_Main timeout 20\nwait 0.2s\n";
        // A second on the shelf after the rounds compared, so that the trace counts it.
        if (compared(round)) script += "wait 1.2s\n";
    }
    RunResult run = demoRun.play(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The memory the trace gives first once the shelf is back after each round.
    std::map<int, long> onTheShelfAfter;
    int shelves = 0;
    for (const auto& e : run.trace) {
        if (e["event"] == "scene" && e["name"] == "qel_Main") ++shelves;
        if (e["event"] == "frames" && !onTheShelfAfter.contains(shelves - 1)) onTheShelfAfter[shelves - 1] = e["rss_kb"];
    }
    ASSERT_EQ(shelves, kRounds + 1);
    auto least = [&](int first) {
        long kb = std::numeric_limits<long>::max();
        for (int round = first; round < first + 3; ++round) {
            EXPECT_TRUE(onTheShelfAfter.contains(round)) << "no reading after round " << round;
            kb = std::min(kb, onTheShelfAfter[round]);
        }
        return kb;
    };
    long early = least(2), late = least(kRounds - 2);
    EXPECT_LT(std::abs(late - early), 2048) << "after rounds 2 to 4: " << early << " KB, after rounds " << kRounds - 2 << " to " << kRounds
                                            << ": " << late << " KB";
}

TEST(HeadlessRun, TheCameraRoadRecognisesABooksPageAndOpensItsVideo) {
    DemoRun demoRun;
    RunResult run = demoRun.play(demoScript("camera-road.script"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto* content = run.first("content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ((*content)["partNum"], 3);
    EXPECT_EQ((*content)["video"], "qel_033_02_2D_2M");
    EXPECT_TRUE(std::filesystem::is_regular_file(demoRun.bookFolder("03/qel_033_02_2D_2M.mp4"))) << "the video came with the book's pack";

    std::vector<std::string> road;
    int clicks = 0;
    for (const auto& e : run.trace) {
        if (!road.empty()) clicks += e["event"] == "sound" && e["clip"] == "BtnSnd";
        if (e["event"] == "video") {
            EXPECT_EQ(e["file"], demoRun.bookFolder("03/qel_033_02_2D_2M.mp4"));
            road.push_back(e["state"]);
        }
        if (e["event"] == "scene" && !road.empty()) road.push_back(e["name"]);
    }
    EXPECT_EQ(road, (std::vector<std::string>{"ready", "first_frame", "end", "qel_Loading", "qel_AR"}))
        << "the video played to its end and the screen went back to the camera by itself";
    EXPECT_EQ(clicks, 0) << "no click: no button was pressed";
}

// Every page of every book in the demo catalogue, one after the other before the shelf's own
// camera: each opens its own video, which plays to its end and comes back to the camera.
TEST(HeadlessRun, EveryCataloguedPagePlaysItsVideoAndComesBackToTheCamera) {
    DemoRun demoRun;
    std::istringstream lines(demoScript("every-page-road.script"));
    std::string script, line;
    while (std::getline(lines, line))
        if (line.rfind("screenshot ", 0) != 0) script += line + "\n";
    RunResult run = demoRun.play(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> pages, played;
    std::string current;
    for (const auto& e : run.trace) {
        if (e["event"] == "content" && e["scene"] == "qel_Ani") current = e["video"];
        if (e["event"] == "video" && e["state"] == "end") played.push_back(current);
    }
    for (const auto& entry : std::filesystem::directory_iterator(std::string(NURA_BUILD_DIR) + "/demo/pages")) {
        std::string page = entry.path().stem().string();
        if (entry.path().extension() == ".png" && std::stoi(page.substr(4, 3)) - 30 <= 6) pages.push_back(page + "_2M");
    }
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages.size(), 30u);
    EXPECT_EQ(played, pages) << "each page's own video, to its end";
    int backToCamera = 0;
    for (const auto& e : run.trace) backToCamera += e["event"] == "scene" && e["name"] == "qel_AR";
    EXPECT_EQ(backToCamera, 31) << "the camera opened, and back to it after each video";
}

// A downloaded book's 3D button opens its content in the container scene; the screen shows
// the model; the characters tell their parts; back goes to the camera and on to the shelf.
TEST(HeadlessRun, TheContentRoadOpensABooksModelAndComesBackToTheShelf) {
    DemoRun demoRun;
    RunResult run = demoRun.play(demoScript("content-road.script"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto* loaded = run.first("content_load");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ((*loaded)["state"], "loaded");
    EXPECT_EQ((*loaded)["name"], "qel_sub1_book01");
    std::vector<std::string> scenes;
    bool after = false;
    for (const auto& e : run.trace) {
        after = after || e["event"] == "content_load";
        if (after && e["event"] == "scene") scenes.push_back(e["name"]);
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"qel_Loading", "qel_AR", "qel_Loading", "qel_Main"}));
    // Nuri's narration at once; Byeori's after the tap on it, then a change of hat.
    std::vector<std::string> story;
    for (const auto& e : run.trace) {
        if (e["event"] == "sound" && e["clip"].get<std::string>().rfind("scenario_", 0) == 0) story.push_back(e["clip"]);
        if (e["event"] == "character") story.push_back(e["name"].get<std::string>() + " " + e["does"].get<std::string>());
    }
    EXPECT_EQ(story, (std::vector<std::string>{"Nuri scenario", "scenario_0", "Byeori scenario", "scenario_1", "Byeori change"}));
    // The drag turned the H rig 240 pixels' worth (100 degrees), the pinch narrowed the view
    // 2.5 times, and the reset button turned the rig back.
    std::vector<nlohmann::json> poses;
    for (const auto& e : run.trace)
        if (e["event"] == "transform") poses.push_back(e);
    ASSERT_EQ(poses.size(), 4u);
    auto yaw = [&](std::size_t i) { return poses[i]["euler"][1].get<double>(); };
    EXPECT_NEAR(yaw(0) - yaw(1), 100, 0.5);
    EXPECT_NEAR(poses[2]["fov"].get<double>(), 60 / 2.5, 1.5);
    EXPECT_NEAR(yaw(3), yaw(0), 0.01);
    // The middle of the screen is the model's, not the container's plain background.
    SDL_Surface* shot = IMG_Load((std::string(NURA_BUILD_DIR) + "/content-road.png").c_str());
    ASSERT_NE(shot, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ABGR8888, 0);
    int coloured = 0, samples = 0;
    for (int y = rgba->h * 3 / 8; y < rgba->h * 5 / 8; y += 8)
        for (int x = rgba->w / 4; x < rgba->w * 3 / 4; x += 8) {
            auto* p = static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
            coloured += std::abs(p[0] - 237) + std::abs(p[1] - 242) + std::abs(p[2] - 255) > 60;
            ++samples;
        }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
    EXPECT_GT(coloured, samples / 3) << "the planet and its ring fill the middle";
}

TEST(HeadlessRun, OpenContentGoesStraightToTheContainerInPlaceOfTheShelf) {
    DemoRun demoRun;
    std::string script = "until event content_load timeout 20\nquit\n";
    RunResult run = runApp(demoRun.dir, script, demoRun.demo.flag() + " --open-content qel_sub1_book02 --book 2");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto* load = run.first("content_load");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ((*load)["name"], "qel_sub1_book02");
    EXPECT_EQ((*load)["state"], "failed") << "book 2 is not on this device";
    for (const auto& e : run.trace) EXPECT_FALSE(e["event"] == "scene" && e["name"] == "qel_Main");
}

TEST(HeadlessRun, TheShelfsOwnCameraKnowsThePagesOfEveryDownloadedBook) {
    DemoRun demoRun;
    std::string script = "until scene qel_Main timeout 20\nwait 0.3s\ntap FirstHelpCloseBtn\nwait 0.3s\ntap AR_Popup/Card/Left_Btn\n";
    for (int slot : {1, 2})
        script += "wait 0.3s\ntap Item_" + std::to_string(slot) +
                  "/Book_Front/DownLoad_Button\nuntil dialog timeout 5\ndialog press \"확인\"\n" +
                  "until event item_state slot=" + std::to_string(slot) + " state=DownLoad timeout 30\n";
    script += "wait 0.3s\ntap CameraBtn\nuntil scene qel_AR timeout 30\ncamera " + std::string(NURA_BUILD_DIR) +
              "/demo/pages/qel_033_04_2D.png\nuntil event content timeout 10\nquit\n";
    RunResult run = demoRun.play(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto* found = run.first("page_found");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((*found)["id"], 8) << "book 2's five targets, then book 3's fourth";
    EXPECT_EQ((*found)["tracker"], "qel_033_04_2D");
    EXPECT_EQ((*run.first("content"))["partNum"], 3);
}

// The app killed while book 1's pack comes down (the transfer held in the middle of a file),
// then started again: the next press goes on from what the killed run kept, and the pack
// arrives whole with fewer bytes than a fresh download.
TEST(HeadlessRun, AKilledDownloadIsResumedAtTheNextStart) {
    testing_support::DemoRoot root;
    ASSERT_TRUE(root.ok());
    DemoService demo{root.path()};
    testing_support::CuttingProxy proxy(demo.service.port());
    // The packs are fetched through the proxy.
    std::string listPath = root.path() + "/service/2131/list_cdn.json";
    std::ifstream listIn(listPath);
    std::string list((std::istreambuf_iterator<char>(listIn)), std::istreambuf_iterator<char>());
    for (std::size_t at; (at = list.find("{base}")) != std::string::npos;) list.replace(at, 6, proxy.url(""));
    std::ofstream(listPath) << list;
    std::string start =
        "until scene qel_Main timeout 20\nwait 0.3s\ntap FirstHelpCloseBtn\nwait 0.3s\ntap AR_Popup/Card/Left_Btn\n"
        "wait 0.3s\ntap Item_0/Book_Front/DownLoad_Button\nuntil dialog timeout 5\ndialog press \"확인\"\n";
    TempDir dir;
    std::string staging = dir.path() + "/data/sdcard/Android/data/kr.nura.science/files/Data/.staging-01";
    std::string book = dir.path() + "/data/sdcard/Android/data/kr.nura.science/files/Data/01";
    proxy.cutNext(".mp4", 150000, true);
    pid_t app = startApp(dir, start + "wait 60s\nquit\n", demo.flag());
    bool partway = false;
    for (int i = 0; i < 3000 && !partway; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // On disk a little behind what arrived: the rest waits in the file's buffer, and goes with the kill.
        for (const auto& [name, bytes] : testing_support::folderFiles(staging))
            partway = partway || (name.ends_with(".mp4") && bytes.size() >= 100000);
    }
    if (partway) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(app, SIGKILL);
    waitpid(app, nullptr, 0);
    std::ifstream killedLog(dir.path() + "/killed-run.txt");
    std::string staged;
    for (const auto& [name, bytes] : testing_support::folderFiles(staging)) staged += name + " " + std::to_string(bytes.size()) + "\n";
    ASSERT_TRUE(partway) << "the transfer is held in the middle of a video; staged:\n"
                         << staged << "proxy passed " << proxy.bodyBytes() << "\n"
                         << std::string((std::istreambuf_iterator<char>(killedLog)), std::istreambuf_iterator<char>()).substr(0, 3000);
    EXPECT_FALSE(std::filesystem::exists(book + "/AssetBundleInfo.txt")) << "nothing moved in unverified";

    proxy.resetCount();
    // Not the first run now: no first-run help, no popup.
    std::string startAgain =
        "until scene qel_Main timeout 20\nwait 0.5s\ntap Item_0/Book_Front/DownLoad_Button\nuntil dialog timeout 5\n"
        "dialog press \"확인\"\n";
    RunResult again = runApp(dir, startAgain + "until event item_state slot=0 state=DownLoad timeout 60\nquit\n", demo.flag());
    ASSERT_EQ(again.exitCode, 0) << again.output;
    auto served = testing_support::folderFiles(root.path() + "/packs/01");
    EXPECT_TRUE(testing_support::folderFiles(book) == served) << "the served pack, byte for byte";
    std::size_t whole = 0;
    for (const auto& [name, bytes] : served) whole += bytes.size();
    EXPECT_LT(proxy.bodyBytes(), whole) << "the killed run's bytes were used";
    EXPECT_GE(proxy.bodyBytes() + 150000, whole) << "and only those";
    EXPECT_FALSE(std::filesystem::exists(staging));
}

// The version the app prints is the build's, the one its version check sends.
TEST(HeadlessRun, VersionPrintsTheNameAndTheCodeTheVersionCheckCompares) {
    FILE* pipe = popen((std::string(NURA_BIN) + " --version 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(output, std::string("nura ") + AppVersion::kName + " (version code " + std::to_string(AppVersion::kCode) + ")\n");
    // The version check compares the printed code: an answer of that code is no update, one
    // past it is.
    int printed = std::stoi(output.substr(output.find("version code ") + 13));
    for (int offered : {printed, printed + 1}) {
        testing_support::FakeService service;
        service.version = R"({"Version":)" + std::to_string(offered) + R"(,"upDataURL":""})";
        testing_support::AppRig app(service.address());
        app.start();
        ASSERT_TRUE(
            app.runUntil([&] { return app.engine().scenes().activeSceneName() == "qel_Main" || app.engine().dialogs().anyShowing(); }));
        EXPECT_EQ(app.engine().dialogs().anyShowing(), offered > printed) << "offered " << offered;
    }
}
