/*
 * Runs the app in real windows on a virtual X display and checks what it shows, says and traces.
 * Three of the tests start the built program through a shell with a small script, then read the
 * text, JSON trace or picture it leaves in a temporary folder. The landscape test builds the app
 * in this process instead, so that it can resize the window between two pictures. In each test the
 * display has to be running first, because its name is what DISPLAY is set to.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "engine/sdl/SdlDisplay.h"
#include "tests/support/AppRig.h"
#include "tests/support/EngineRig.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/VirtualDisplay.h"

using testing_support::TempDir;
using testing_support::VirtualDisplay;

// The first back press opens the quit popup, No closes it, the second press opens it again and Yes
// ends the app. The script has no quit line, so the run ends through the popup itself.
TEST(WindowRun, TheWindowTakesTheScriptsPressesAndTheBackKey) {
    VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    TempDir dir;
    std::string script = dir.path() + "/script.txt";
    std::ofstream(script) << "until scene qel_Main timeout 20\n"
                             "key back\nwait 3\ntap BackCanvas/No\nwait 3\n"
                             "key back\nwait 3\nscreenshot " << dir.path() << "/window.png\n"
                             "tap BackCanvas/Yes\nwait 5\n";
    // The order of the redirections matters: stderr follows stdout into out.txt only because 2>&1
    // comes after the file. SDL's dummy audio driver stands in for a sound card.
    std::string command = "DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy " + NURA_BIN +
                          " --network none --fps 120 --data-dir '" + dir.path() + "/data' --script '" + script +
                          "' --trace '" + dir.path() + "/trace.jsonl' > '" + dir.path() + "/out.txt' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream out(dir.path() + "/out.txt");
    std::string output((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    ASSERT_EQ(WEXITSTATUS(status), 0) << output;
    // A zero exit alone would not show that a window was used, so the app's own words are searched
    // too.
    EXPECT_EQ(output.find("no display"), std::string::npos) << "it ran in a window";

    std::vector<std::string> road;
    std::ifstream trace(dir.path() + "/trace.jsonl");
    // The program has ended by now, so its lines are complete; one that is not JSON makes parse
    // throw and fails the test.
    for (std::string line; std::getline(trace, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["event"] == "quit_popup") road.push_back(e["shown"] ? "shown" : "hidden");
        if (e["event"] == "quit") road.push_back("quit");
    }
    // The whole list is compared, so an extra popup, a missing one or a wrong order fails as well.
    EXPECT_EQ(road, (std::vector<std::string>{"shown", "hidden", "shown", "quit"}));
    EXPECT_GT(std::filesystem::file_size(dir.path() + "/window.png"), 1000u);
}

TEST(WindowRun, ASizeLargerThanTheDisplayIsShrunkOnceSaidAndDrawnOneForOne) {
    VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    TempDir dir;
    std::string script = dir.path() + "/script.txt";
    std::ofstream(script) << "until scene Start timeout 20\nwait 5\nscreenshot " << dir.path() << "/window.png\nquit\n";
    std::string command = "DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy " + NURA_BIN +
                          " --network none --size 1600x3200 --fps 120 --data-dir '" + dir.path() + "/data' --script '" +
                          script + "' > '" + dir.path() + "/out.txt' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream out(dir.path() + "/out.txt");
    std::string output((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    ASSERT_EQ(WEXITSTATUS(status), 0) << output;
    const std::string line = "1600x3200 is larger than the display";
    std::size_t said = output.find(line);
    ASSERT_NE(said, std::string::npos) << output;
    // The search starts behind the first match and leaves out the size, so a second message about
    // any other size would count too.
    EXPECT_EQ(output.find("is larger than the display", said + line.size()), std::string::npos) << "said once";
    // The picture is the window's own size: nothing scaled on the way to the screen.
    SDL_Surface* picture = IMG_Load((dir.path() + "/window.png").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_LT(picture->h, 1400);
    // 1600x3200 has a ratio of 0.5, which the shrunk window must keep. A picture of 600x1200 gives
    // exactly 0.5 and one of 605x1200 gives 0.504, within the margin for rounding to whole pixels.
    EXPECT_NEAR(static_cast<double>(picture->w) / picture->h, 0.5, 0.01);
    SDL_FreeSurface(picture);
}

// The start screen in a landscape window, drawn by the app in this process: at once as it
// is after the window has been resized (by a pixel and back), laid out for the window's
// own shape, whatever orientation the app asks for.
TEST(WindowRun, ALandscapeWindowIsDrawnAtStartAsAfterAResize) {
    VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    // SDL reads DISPLAY from this process's environment, so it must be set before openWindow.
    setenv("DISPLAY", display.name().c_str(), 1);
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{1200, 800}, std::pair{1920, 1080}}) {
        std::string size = std::to_string(width) + "x" + std::to_string(height);
        testing_support::FakeService service;
        testing_support::AppRig app(service.address(), [&](engine::EngineSetup& setup) {
            testing_support::offline(setup);
            // Missing permissions keep the app on its still start screen.
            setup.permissions = std::make_unique<engine::ScriptedPermissions>(engine::PermissionAnswer::Denied);
            setup.screen = std::make_unique<engine::SimulatedScreen>(width, height);
        });
        auto& e = app.engine();
        auto window = engine::SdlDisplay::openWindow(width, height, e.log(), std::string(NURA_ASSETS_DIR) + "/sprites");
        ASSERT_NE(window, nullptr) << size;
        // The hook holds the window by reference. The window is declared after the app and so
        // destroyed before it; no frame may run in between.
        e.addFrameHook(engine::FramePhase::Drawing, [&] { window->draw(e); });
        auto& screen = app.rig().screen();
        // Events come first so that a new size reaches the screen before the frame is laid out;
        // the frame draws through the hook, and present then shows it.
        auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                window->pollEvents(e, screen);
                app.frames(1);
                window->present();
            }
        };
        TempDir dir;
        // The picture is asked for before the frame that takes it. An empty result means none was
        // taken and false means it failed, so only true passes.
        auto shot = [&](const std::string& name) {
            std::string path = dir.path() + "/" + name;
            window->requestScreenshot(path);
            frames(1);
            EXPECT_EQ(window->screenshotResult(), std::optional<bool>(true)) << size;
            return path;
        };
        e.scenes().loadScene("Start");
        frames(30);
        ASSERT_EQ(e.scenes().activeSceneName(), "Start") << size;
        // The window as the desktop let it be, at most the size asked for.
        int shownWidth = 0, shownHeight = 0;
        SDL_Window* shown = SDL_GL_GetCurrentWindow();
        ASSERT_NE(shown, nullptr) << size;
        SDL_GL_GetDrawableSize(shown, &shownWidth, &shownHeight);
        EXPECT_GT(shownWidth, shownHeight) << size;
        std::string atStart = shot("start.png");
        // A window 1280 wide goes to 1281 and back to 1280: two real resizes that end at the first
        // size, so both pictures can be compared pixel by pixel.
        for (int w : {shownWidth + 1, shownWidth}) {
            SDL_SetWindowSize(shown, w, shownHeight);
            // The window system answers a resize later, so frames are run until the size arrives,
            // with 200 pauses of 5 ms, about a second, as the limit.
            for (int i = 0; i < 200 && screen.width() != w; ++i) {
                frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_EQ(screen.width(), w) << size << ": the window's new size came";
        }
        frames(5);
        std::string afterResize = shot("resized.png");

        testing_support::ScreenPicture first(atStart), second(afterResize);
        ASSERT_TRUE(first.loaded() && second.loaded()) << size;
        EXPECT_EQ(first.width(), shownWidth) << size << ": drawn one for one into the window";
        EXPECT_EQ(first.height(), shownHeight) << size;
        ASSERT_EQ(second.width(), first.width()) << size;
        ASSERT_EQ(second.height(), first.height()) << size;
        int apart = 0;
        // One pixel in each block of 4x4 is compared: 320 x 180 = 57600 points for a 1280x720
        // picture. The sizes were asserted equal above, so each point exists in both.
        for (int y = 0; y < first.height(); y += 4)
            for (int x = 0; x < first.width(); x += 4)
                apart += !testing_support::ScreenPicture::near(first.at(x, y), second.at(x, y), 6);
        EXPECT_EQ(apart, 0) << size << ": pixels that differ, of every sixteenth";
    }
}

// The shelf left alone in a window, with no sound card: once its script is done and it has
// been drawn, it draws nothing more and runs a frame only now and then.
TEST(WindowRun, AnIdleShelfDrawsNothingAndRunsFewFrames) {
    VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    TempDir dir;
    std::string script = dir.path() + "/script.txt", tracePath = dir.path() + "/trace.jsonl";
    std::ofstream(script) << "until scene qel_Main timeout 20\nwait 1s\n";
    // With exec the shell becomes the app, so the process id from fork is the app's own and the
    // kill below reaches it. The script has no quit, so the app keeps running idle.
    std::string command = "DISPLAY=" + display.name() + " SDL_AUDIODRIVER=none exec " + NURA_BIN + " --network none --data-dir '" +
                          dir.path() + "/data' --script '" + script + "' --trace '" + tracePath + "' > '" + dir.path() + "/out.txt' 2>&1";
    pid_t app = fork();
    if (app == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit leaves the child without running the test program's
        // own exit work a second time.
        _exit(127);
    }
    // The seconds said once the shelf is there, the first two dropped: they hold its first
    // drawing and the script's last second.
    std::vector<nlohmann::json> seconds;
    // Looks up to 400 times, 50 ms apart, about 20 seconds. Each round reads the trace from its
    // start, so the list and the shelf flag start afresh.
    for (int i = 0; i < 400 && seconds.size() < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seconds.clear();
        bool shelf = false;
        std::ifstream trace(tracePath);
        for (std::string line; std::getline(trace, line);) {
            // The app is still writing, so the last line may be cut short. It is skipped without
            // an exception and read whole in a later round.
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_discarded()) continue;
            if (e["event"] == "scene" && e["name"] == "qel_Main") shelf = true;
            else if (shelf && e["event"] == "frames") seconds.push_back(e);
        }
    }
    // Stopped and reaped before the checks, so a failing assertion cannot leave the app running.
    kill(app, SIGKILL);
    waitpid(app, nullptr, 0);
    ASSERT_EQ(seconds.size(), 5u) << "the trace said too few seconds";
    for (std::size_t i = 2; i < seconds.size(); ++i) {
        const auto& idle = seconds[i];
        EXPECT_EQ(idle["drawn"], 0) << idle.dump();
        EXPECT_LE(idle["ran"], 10) << idle.dump();
    }
}
