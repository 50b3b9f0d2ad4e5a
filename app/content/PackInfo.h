#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IniFile;

// What a pack's info file says: its version ("VerSion"/"Ver", 0 when absent or not a
// number), its bundle files ("Bundle0", "Bundle1", ... for as many keys as the group
// "AssetBundleInfo" holds; a missing one reads as ""), and, when the group "BundleCheck"
// gives them for every file, each file's size ("Size0", ...) and SHA-256 ("Sha256_0", ...).
struct PackInfo {
    struct FileCheck {
        std::int64_t size = -1;
        std::string sha256;
    };
    // An info file names a version and a few file names; anything larger is no info file.
    static constexpr std::size_t kMaxInfoFileBytes = 1024 * 1024;

    int version = 0;
    std::vector<std::string> bundleNames;
    // One a bundle file, or none: a group that does not give a sound size and hash for every
    // file is not used (checkProblem says why), and the files are taken as they come.
    std::vector<FileCheck> checks;
    std::string checkProblem;
    static constexpr const char* kCheckGroup = "BundleCheck";

    static PackInfo read(IniFile& info);
    // Why the text read is no pack's info file (no version of 1 or more, or no bundle file:
    // a captive portal's page, an empty answer, the bytes of a compressed one), or empty
    // when it is one. Nothing of a pack that is not is used.
    std::string whyNotAPack() const;
    // The first bundle name that would not stay inside the book folder (or is the info
    // file itself, or a name the staging keeps for itself), or nothing when every name is
    // a plain file name.
    const std::string* firstBadName() const;

private:
    static void readChecks(IniFile& info, PackInfo& pack);
};
