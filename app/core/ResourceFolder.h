#pragma once

#include <string>
#include <vector>

// Where the app's built-in resources (clips, pictures, tracking set-ups) are. The folder is
// looked for beside the executable first, so that an installed tree works wherever it is
// moved: "../share/nura" (installed), "../assets" (the build tree); then in the folder of
// the prefix the build was made for. A folder counts only when it is whole.
class ResourceFolder {
public:
    // A file of each kind that every whole folder holds.
    static const std::vector<std::string>& needed();
    static std::vector<std::string> candidates(const std::string& executable, const std::string& prefixFolder);
    // What of the needed files the folder lacks.
    static std::vector<std::string> missing(const std::string& folder);
    // The first whole candidate; empty, with the report saying what each one lacks, when
    // none is whole.
    static std::string find(const std::vector<std::string>& candidates, std::string& report);
};
