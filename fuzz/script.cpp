// The reader of the scripts that drive a headless run.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Verify.h"
#include "engine/headless/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::ScriptRunner script;
    std::string error;
    // A script that is refused says why.
    if (!script.parse(std::string_view(reinterpret_cast<const char*>(data), size), error)) NURA_VERIFY(!error.empty());
    return 0;
}
