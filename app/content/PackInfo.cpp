/*
 * Turns a parsed info file into a PackInfo and judges it. The read step gathers the version and
 * bundle names first, because the checks are then matched to those names by index. The two judging
 * methods only report a reason or a name; refusing the pack is left to their caller.
 */
#include "app/content/PackInfo.h"

#include <algorithm>
#include <charconv>

#include "app/content/BookFolder.h"
#include "app/content/IniFile.h"
#include "app/content/PackStaging.h"

PackInfo PackInfo::read(IniFile& info) {
    PackInfo pack;
    info.BeginGroup("VerSion");
    pack.version = info.GetInt("Ver", 0);
    info.EndGroup();
    info.BeginGroup("AssetBundleInfo");
    int count = info.count();
    for (int i = 0; i < count; ++i) pack.bundleNames.push_back(info.GetString("Bundle" + std::to_string(i), ""));
    info.EndGroup();
    readChecks(info, pack);
    return pack;
}

namespace {
bool isSha256(const std::string& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
}  // namespace

void PackInfo::readChecks(IniFile& info, PackInfo& pack) {
    info.BeginGroup(kCheckGroup);
    bool present = info.count() > 0;
    std::vector<FileCheck> checks;
    for (std::size_t i = 0; present && i < pack.bundleNames.size(); ++i) {
        std::string size = info.GetString("Size" + std::to_string(i), "");
        FileCheck check;
        check.sha256 = info.GetString("Sha256_" + std::to_string(i), "");
        auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), check.size);
        // The whole text must be the number: for "12x" parsing stops before the end, so the entry
        // is refused like an empty or negative size. Capital hash digits fail too, as the hash is
        // later compared as plain text.
        if (size.empty() || ec != std::errc() || end != size.data() + size.size() || check.size < 0 || !isSha256(check.sha256)) {
            pack.checkProblem = "file " + std::to_string(i) + " has no sound size and SHA-256";
            break;
        }
        checks.push_back(std::move(check));
    }
    info.EndGroup();
    // All or nothing: checks ends up either empty or exactly as long as bundleNames, which lets
    // PackManager use one index for both.
    if (present && pack.checkProblem.empty()) pack.checks = std::move(checks);
}

std::string PackInfo::whyNotAPack() const {
    // The store's version 0 means "none": a pack is of version 1 or later.
    if (version < 1) return "it gives no version (VerSion/Ver of 1 or more)";
    if (bundleNames.empty()) return "it lists no file (AssetBundleInfo/Bundle0, ...)";
    return {};
}

const std::string* PackInfo::firstBadName() const {
    for (const auto& name : bundleNames)
        if (!BookFolder::isPlainFileName(name) || name == BookFolder::kInfoFile || PackStaging::isOwnName(name)) return &name;
    return nullptr;
}
