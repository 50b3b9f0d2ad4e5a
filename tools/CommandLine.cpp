/*
 * Looks through a tool's arguments twice, for help and then for unknown options, before the tool
 * reads them.
 */
#include "tools/CommandLine.h"

#include <algorithm>
#include <iostream>

std::optional<int> CommandLine::screen(int argc, char** argv, const std::string& usage, const std::vector<std::string>& options) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            std::cout << "usage: " << usage << "\n";
            return 0;
        }
    }
    // Runs after the help pass, so "--help" wins wherever it stands; a lone "-" passes as a plain
    // word.
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word.size() > 1 && word[0] == '-' && std::find(options.begin(), options.end(), word) == options.end()) {
            std::cerr << "unknown option '" << word << "'\nusage: " << usage << "\n";
            return 2;
        }
    }
    return std::nullopt;
}
