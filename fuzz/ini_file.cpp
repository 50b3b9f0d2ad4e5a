// The INI reader, and what the app reads from a pack's info file through it.
#include <cstdint>
#include <string>

#include "app/content/IniFile.h"
#include "app/content/PackInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IniFile ini;
    ini.Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& key : ini.keys()) {
        ini.GetInt(key);
        ini.GetFloat(key);
        ini.GetDouble(key);
        ini.GetBool(key);
        ini.GetByteArray(key);
    }
    ini.GetHashCode();
    IniFile again;
    again.Parse(ini.ToString());
    auto pack = PackInfo::read(again);
    pack.firstBadName();
    pack.whyNotAPack();
    return 0;
}
