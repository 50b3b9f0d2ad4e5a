#pragma once

#include <cstddef>
#include <string>
#include <vector>

class IniFile;

// What a pack's info file says: its version ("VerSion"/"Ver", 0 when absent or not a
// number) and its bundle files ("Bundle0", "Bundle1", ... for as many keys as the group
// "AssetBundleInfo" holds; a missing one reads as "").
struct PackInfo {
    // An info file names a version and a few file names; anything larger is no info file.
    static constexpr std::size_t kMaxInfoFileBytes = 1024 * 1024;

    int version = 0;
    std::vector<std::string> bundleNames;

    static PackInfo read(IniFile& info);
    // The first bundle name that would not stay inside the book folder (or is the info
    // file itself), or nothing when every name is a plain file name.
    const std::string* firstBadName() const;
};
