/*
 * Builds the list of folders that may hold the resources and picks the first that has all the
 * needed files, noting what each rejected one lacks.
 */
#include "app/core/ResourceFolder.h"

#include <filesystem>

namespace fs = std::filesystem;

const std::vector<std::string>& ResourceFolder::needed() {
    static const std::vector<std::string> files{"clips/BtnSnd.wav", "sprites/Cover_01.png", "tracking/qel_000_03_3D.bytes"};
    return files;
}

// Only builds paths, without looking at the disk: "/opt/x/bin/app" gives "/opt/x/share/nura" and
// "/opt/x/assets". An empty argument adds nothing.
std::vector<std::string> ResourceFolder::candidates(const std::string& executable, const std::string& prefixFolder) {
    std::vector<std::string> folders;
    if (!executable.empty()) {
        fs::path bin = fs::path(executable).parent_path();
        folders.push_back((bin.parent_path() / "share" / "nura").string());
        folders.push_back((bin.parent_path() / "assets").string());
    }
    if (!prefixFolder.empty()) folders.push_back(prefixFolder);
    return folders;
}

std::vector<std::string> ResourceFolder::missing(const std::string& folder) {
    std::vector<std::string> lacking;
    // With an error code the test does not throw: a path that cannot be examined counts as
    // missing.
    std::error_code error;
    for (const auto& file : needed())
        if (!fs::is_regular_file(fs::path(folder) / file, error)) lacking.push_back(file);
    return lacking;
}

std::string ResourceFolder::find(const std::vector<std::string>& candidates, std::string& report) {
    report.clear();
    for (const auto& folder : candidates) {
        auto lacking = missing(folder);
        if (lacking.empty()) return folder;
        std::string list;
        for (const auto& file : lacking) list += (list.empty() ? "" : ", ") + file;
        // These lines stay in the report even when a later folder is found.
        report += "  " + folder + ": no " + list + "\n";
    }
    return {};
}
