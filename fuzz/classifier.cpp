// The reader of a page's classifier, as a pack brings it. An input that does not start as a
// classifier does is taken as the body of one and given a sound header (its length and
// checksum), so that the fuzzer reaches past the checksum into the body's reading. What it
// reads must write back to bytes that read the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vision/src/PageClassifier.h"

namespace {
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> withHeader(const std::uint8_t* body, std::size_t size) {
    std::vector<std::uint8_t> file(vision::PageClassifier::kMagic, vision::PageClassifier::kMagic + 8);
    put32(file, vision::PageClassifier::kVersion);
    put32(file, static_cast<std::uint32_t>(size));
    put32(file, vision::PageClassifier::checksum(body, size));
    file.insert(file.end(), body, body + size);
    return file;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool whole = size >= 8 && std::memcmp(data, vision::PageClassifier::kMagic, 8) == 0;
    std::vector<std::uint8_t> input = whole ? std::vector<std::uint8_t>(data, data + size) : withHeader(data, size);
    std::string why;
    auto classifier = vision::PageClassifier::fromBytes(input.data(), input.size(), why);
    if (!classifier) return 0;
    auto bytes = classifier->toBytes();
    auto again = vision::PageClassifier::fromBytes(bytes.data(), bytes.size(), why);
    if (!again || again->toBytes() != bytes) std::abort();
    return 0;
}
