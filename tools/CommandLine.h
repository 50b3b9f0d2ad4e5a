#pragma once

#include <optional>
#include <string>
#include <vector>

// What every tool does with its command line before it reads it: "--help" (or "-h")
// prints the usage and ends the run well, and a word starting with "-" that is none of the
// tool's options ends it as a usage error, so that an option is never taken for a path.
class CommandLine {
public:
    // The exit code when the run ends here (0 after the help, 2 on an unknown option);
    // nothing when the tool goes on.
    [[nodiscard]] static std::optional<int> screen(int argc, char** argv, const std::string& usage,
                                                   const std::vector<std::string>& options = {});
};
