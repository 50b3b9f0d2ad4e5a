// Every tool of the build answers --help with its usage and refuses an option it does not
// know, without making anything: a generator once took "--help" for its output folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/EngineRig.h"

namespace {

struct Ran {
    int exitCode = -1;
    std::string output;
};

// Runs the tool in `folder` with its standard output caught.
Ran runIn(const std::string& folder, const std::string& tool, const std::string& arguments) {
    std::string command = "cd '" + folder + "' && '" + tool + "' " + arguments + " 2>/dev/null";
    Ran ran;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return ran;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.output.append(buffer, n);
    int status = pclose(pipe);
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

bool isEmpty(const std::string& folder) { return std::filesystem::is_empty(folder); }

TEST(CommandLine, EveryToolAnswersHelpAndRefusesAnUnknownOptionMakingNothing) {
    const std::vector<std::string> tools = {NURA_SERVICE_BIN, NURA_PACK_BIN,   NURA_CLIPS_BIN,  NURA_COVERS_BIN,
                                            NURA_PAGES_BIN,   NURA_VIDEOS_BIN, NURA_CONTENT_BIN};
    for (const std::string& tool : tools) {
        std::string name = std::filesystem::path(tool).filename().string();
        for (std::string help : {"--help", "-h"}) {
            testing_support::TempDir dir;
            Ran ran = runIn(dir.path(), tool, help);
            EXPECT_EQ(ran.exitCode, 0) << name << " " << help;
            EXPECT_EQ(ran.output.rfind("usage: " + name, 0), 0u) << name << " " << help << ": " << ran.output;
            EXPECT_TRUE(isEmpty(dir.path())) << name << " " << help << " made something";
        }
        testing_support::TempDir dir;
        Ran ran = runIn(dir.path(), tool, "--no-such-option out");
        EXPECT_EQ(ran.exitCode, 2) << name;
        EXPECT_TRUE(isEmpty(dir.path())) << name << " took an unknown option for a path";
    }
}

}  // namespace
