#include "app/content/PackInfo.h"

#include "app/content/BookFolder.h"
#include "app/content/IniFile.h"

PackInfo PackInfo::read(IniFile& info) {
    PackInfo pack;
    info.BeginGroup("VerSion");
    pack.version = info.GetInt("Ver", 0);
    info.EndGroup();
    info.BeginGroup("AssetBundleInfo");
    int count = info.count();
    for (int i = 0; i < count; ++i) pack.bundleNames.push_back(info.GetString("Bundle" + std::to_string(i), ""));
    info.EndGroup();
    return pack;
}

const std::string* PackInfo::firstBadName() const {
    for (const auto& name : bundleNames)
        if (!BookFolder::isPlainFileName(name) || name == BookFolder::kInfoFile) return &name;
    return nullptr;
}
