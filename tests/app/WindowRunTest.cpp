#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "tests/support/EngineRig.h"
#include "tests/support/VirtualDisplay.h"

using testing_support::TempDir;
using testing_support::VirtualDisplay;

TEST(WindowRun, TheWindowTakesTheScriptsPressesAndTheBackKey) {
    VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    TempDir dir;
    std::string script = dir.path() + "/script.txt";
    std::ofstream(script) << "until scene qel_Main timeout 20\n"
                             "key back\nwait 3\ntap BackCanvas/No\nwait 3\n"
                             "key back\nwait 3\nscreenshot " << dir.path() << "/window.png\n"
                             "tap BackCanvas/Yes\nwait 5\n";
    std::string command = "DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy " + NURA_BIN +
                          " --network none --fps 120 --data-dir '" + dir.path() + "/data' --script '" + script +
                          "' --trace '" + dir.path() + "/trace.jsonl' > '" + dir.path() + "/out.txt' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream out(dir.path() + "/out.txt");
    std::string output((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    ASSERT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_EQ(output.find("no display"), std::string::npos) << "it ran in a window";

    std::vector<std::string> road;
    std::ifstream trace(dir.path() + "/trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["event"] == "quit_popup") road.push_back(e["shown"] ? "shown" : "hidden");
        if (e["event"] == "quit") road.push_back("quit");
    }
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
    EXPECT_EQ(output.find("is larger than the display", said + line.size()), std::string::npos) << "said once";
    // The picture is the window's own size: nothing scaled on the way to the screen.
    SDL_Surface* picture = IMG_Load((dir.path() + "/window.png").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_LT(picture->h, 1400);
    EXPECT_NEAR(static_cast<double>(picture->w) / picture->h, 0.5, 0.01);
    SDL_FreeSurface(picture);
}
