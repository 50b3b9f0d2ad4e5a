#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/EngineRig.h"

using testing_support::TempDir;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;
    std::vector<nlohmann::json> trace;

    std::vector<std::string> events() const {
        std::vector<std::string> names;
        for (const auto& e : trace) names.push_back(e["event"]);
        return names;
    }
    const nlohmann::json* first(const std::string& event) const {
        for (const auto& e : trace)
            if (e["event"] == event) return &e;
        return nullptr;
    }
};

// Runs the real app headless with a script, as a person checking a road would.
RunResult runApp(const TempDir& dir, const std::string& script, const std::string& extra = "") {
    std::string scriptPath = dir.path() + "/script.txt";
    std::string tracePath = dir.path() + "/trace.jsonl";
    std::ofstream(scriptPath) << script;
    std::string command = std::string(NURA_BIN) + " --headless --fps 200 --data-dir '" + dir.path() + "/data'" +
                          " --script '" + scriptPath + "' --trace '" + tracePath + "' " + extra + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(tracePath);
    std::string line;
    while (std::getline(in, line)) result.trace.push_back(nlohmann::json::parse(line));
    return result;
}

}  // namespace

TEST(HeadlessRun, ScriptDrivesTheAppAndTheTraceTellsWhatHappened) {
    TempDir dir;
    RunResult run = runApp(dir,
                           "until scene Demo timeout 10\n"
                           "key back\n"
                           "until dialog timeout 5\n"
                           "dialog press \"예\"\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto* start = run.first("start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ((*start)["data_dir"], dir.path() + "/data");
    EXPECT_EQ((*start)["persistent_data_path"], dir.path() + "/data/sdcard/Android/data/kr.nura.science/files");

    auto events = run.events();
    std::vector<std::string> milestones;
    for (const auto& e : events)
        if (e != "log") milestones.push_back(e);
    EXPECT_EQ(milestones, (std::vector<std::string>{"start", "scene", "scene", "dialog", "dialog_closed", "quit"}));

    const auto* dialog = run.first("dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ((*dialog)["title"], "NURA과학");
    EXPECT_EQ((*dialog)["buttons"], nlohmann::json::array({"예", "아니오"}));
    EXPECT_EQ((*run.first("dialog_closed"))["button"], "예");
    for (const auto& e : run.trace) {
        EXPECT_TRUE(e.contains("frame") && e.contains("time")) << e.dump();
        if (e["event"] == "log") {
            EXPECT_TRUE(e.contains("level") && e.contains("text")) << e.dump();
        }
    }
}

TEST(HeadlessRun, FailedUntilEndsTheRunWithItsMessageAndExitCodeOne) {
    TempDir dir;
    RunResult run = runApp(dir, "until dialog timeout 0.2\nquit\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("script line 1: until dialog: not reached after 0.2 s"), std::string::npos)
        << run.output;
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
}

TEST(HeadlessRun, MaxFramesStopsARunWithoutAScript) {
    TempDir dir;
    std::string command = std::string(NURA_BIN) + " --headless --fps 500 --max-frames 20 --data-dir '" + dir.path() +
                          "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
