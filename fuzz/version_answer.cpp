// The web service's answer to the version check.
#include <cstdint>
#include <string_view>

#include "app/core/ServiceAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ServiceAnswers::readVersionText(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
