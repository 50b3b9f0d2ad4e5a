#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/EngineRig.h"

namespace testing_support {

// Runs the pack builder (NURA_PACK_BIN, which the test defines) with the arguments as a shell
// reads them; its exit code, and what it printed in output when asked for.
inline int runPack(const std::string& arguments, std::string* output = nullptr) {
    TempDir log;
    std::string command = std::string(NURA_PACK_BIN) + " " + arguments + " > '" + log.path() + "/out' 2>&1";
    int status = std::system(command.c_str());
    if (output) {
        std::ifstream in(log.path() + "/out");
        output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return WEXITSTATUS(status);
}

}  // namespace testing_support
