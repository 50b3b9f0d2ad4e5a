/*
 * Turns a page description into little-endian bytes and back. Writing builds the body first,
 * because the header carries its length and checksum. Reading checks the header, then each value
 * as it comes, and stops at the first failure with a reason. Both directions follow one field
 * order, so a change to the layout has to be made in both.
 */
#include "vision/src/PageClassifier.h"

#include <cmath>
#include <cstring>

namespace vision {

namespace {
constexpr std::size_t kHeader = 8 + 4 + 4 + 4;
constexpr std::size_t kFeatureBytes = 5 * 4 + 4 + PageClassifier::kDescriptorBytes;

class Writer {
public:
    // Lowest byte first on every machine: 0x01020304 goes out as 04 03 02 01.
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f32(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    std::vector<std::uint8_t> out;
};

// Walks over bytes it does not own, so they must outlive it. A read that runs short returns false
// and leaves the position where it was.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t length) : data_(data), left_(length) {}
    bool u32(std::uint32_t& v) {
        if (left_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[i]) << (8 * i);
        data_ += 4;
        left_ -= 4;
        return true;
    }
    bool f32(float& v) {
        std::uint32_t bits = 0;
        if (!u32(bits)) return false;
        std::memcpy(&v, &bits, 4);
        // An infinity or NaN counts as a failed read, though its four bytes are already consumed.
        return std::isfinite(v);
    }
    bool bytes(std::uint8_t* to, std::size_t n) {
        if (left_ < n) return false;
        std::memcpy(to, data_, n);
        data_ += n;
        left_ -= n;
        return true;
    }
    std::size_t left() const { return left_; }

private:
    const std::uint8_t* data_;
    std::size_t left_;
};
}  // namespace

std::uint32_t PageClassifier::checksum(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is
        // applied only when that bit is set, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<std::uint8_t> PageClassifier::toBytes() const {
    Writer payload;
    payload.f32(aspect);
    payload.u32(static_cast<std::uint32_t>(levels.size()));
    for (const Level& level : levels) {
        payload.f32(level.width);
        payload.u32(static_cast<std::uint32_t>(level.features.size()));
        for (const Feature& f : level.features) {
            for (float v : {f.x, f.y, f.size, f.angle, f.response}) payload.f32(v);
            // A negative octave travels as its two's complement bits, -1 as 0xFFFFFFFF, and the
            // reader casts it back.
            payload.u32(static_cast<std::uint32_t>(f.octave));
            payload.out.insert(payload.out.end(), f.descriptor.begin(), f.descriptor.end());
        }
    }
    Writer file;
    file.out.assign(kMagic, kMagic + 8);
    file.u32(kVersion);
    file.u32(static_cast<std::uint32_t>(payload.out.size()));
    file.u32(checksum(payload.out.data(), payload.out.size()));
    file.out.insert(file.out.end(), payload.out.begin(), payload.out.end());
    return file.out;
}

std::optional<PageClassifier> PageClassifier::fromBytes(const std::uint8_t* bytes, std::size_t length, std::string& why) {
    if (!bytes || length < kHeader || std::memcmp(bytes, kMagic, 8) != 0) {
        why = "not a page classifier";
        return std::nullopt;
    }
    Reader header(bytes + 8, length - 8);
    std::uint32_t version = 0, size = 0, sum = 0;
    // These three reads cannot run short: the length was checked against the whole header above.
    header.u32(version);
    header.u32(size);
    header.u32(sum);
    // Tested before length and checksum, so a file of another version is reported as such and not
    // as damaged.
    if (version != kVersion) {
        why = "classifier version " + std::to_string(version) + ", this tracker reads " + std::to_string(kVersion);
        return std::nullopt;
    }
    // The length comes first because the checksum reads size bytes, which must all be there.
    if (size != length - kHeader || checksum(bytes + kHeader, size) != sum) {
        why = "the classifier is truncated or damaged";
        return std::nullopt;
    }
    Reader in(bytes + kHeader, size);
    PageClassifier c;
    std::uint32_t levelCount = 0;
    if (!in.f32(c.aspect) || !(c.aspect > 0.01f && c.aspect < 100) || !in.u32(levelCount) || levelCount == 0 || levelCount > kMostLevels) {
        why = "the classifier's page description is not sound";
        return std::nullopt;
    }
    for (std::uint32_t l = 0; l < levelCount; ++l) {
        Level level;
        std::uint32_t count = 0;
        // The count is held against the cap and the bytes left before anything is allocated: 1000
        // features need 56000 bytes. A level with no features passes.
        if (!in.f32(level.width) || !(level.width >= 8) || !in.u32(count) || count > kMostFeatures ||
            in.left() < static_cast<std::size_t>(count) * kFeatureBytes) {
            why = "the classifier's level " + std::to_string(l) + " is not sound";
            return std::nullopt;
        }
        level.features.resize(count);
        for (Feature& f : level.features) {
            std::uint32_t octave = 0;
            bool ok = in.f32(f.x) && in.f32(f.y) && in.f32(f.size) && in.f32(f.angle) && in.f32(f.response) && in.u32(octave) &&
                      in.bytes(f.descriptor.data(), kDescriptorBytes);
            f.octave = static_cast<std::int32_t>(octave);
            // Positions may overshoot the page by a hundredth. A failed read of any field ends
            // here too, with the same message.
            if (!ok || f.x < -0.01f || f.x > 1.01f || f.y < -0.01f || f.y > 1.01f) {
                why = "a feature of the classifier lies outside its page";
                return std::nullopt;
            }
        }
        c.levels.push_back(std::move(level));
    }
    // A matching checksum does not show that the counts use up the body, so leftovers are looked
    // for separately.
    if (in.left() != 0) {
        why = "the classifier has bytes after its end";
        return std::nullopt;
    }
    return c;
}

}  // namespace vision
