/*
 * Converts between RIFF WAVE bytes and the float samples of an AudioClip. The way in is decode: it
 * walks the chunks to find the format and the sound data, checks both, then has sampleAt scale
 * each stored sample to the range -1 to 1. A failure gives null and a reason in `error`. The way
 * out is write, which emits one fixed header layout followed by 16-bit samples through the
 * little-endian put helpers.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/core/FileBytes.h"
#include "engine/core/InputLimits.h"

namespace engine::WavFile {

namespace {

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Expects a format and bit depth that decode has already accepted, and at least bits / 8 readable
// bytes at p. Any other pair falls through to silence.
float sampleAt(const unsigned char* p, int format, int bits) {
    if (format == 3 && bits == 32) {
        float f;
        std::memcpy(&f, p, 4);
        // A float file can hold NaN or infinity; these become silence, and louder values are cut
        // to full scale.
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    switch (bits) {
        // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
        // about 0.992.
        case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<std::int16_t>(le16(p))) / 32768.0f;
        case 24: {
            // Three bytes: the last sample of the data has no fourth after it.
            std::uint32_t word =
                static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[2]) << 24;
            // The sample sits in the top three bytes, so the signed shift brings its sign down
            // with it: FF FF FF becomes 0xFFFFFF00, then -1.
            std::int32_t v = static_cast<std::int32_t>(word) >> 8;
            return static_cast<float>(v) / 8388608.0f;
        }
    }
    return 0;
}

// Writes the low byte first whatever the byte order of the machine, to match le16.
void put16(std::ofstream& out, std::uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    out.write(reinterpret_cast<const char*>(b), 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 24)};
    out.write(reinterpret_cast<const char*>(b), 4);
}

}  // namespace

std::shared_ptr<AudioClip> decode(const std::vector<unsigned char>& bytes, const std::string& clipName, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    // Each chunk is a four-byte name, a four-byte size and a body; the condition keeps the whole
    // eight-byte header inside the buffer. Unknown chunks are stepped over, and a later chunk of
    // the same name replaces an earlier one.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t size = le32(bytes.data() + at + 4);
        const unsigned char* body = bytes.data() + at + 8;
        std::size_t available = bytes.size() - at - 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
            format = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            bits = le16(body + 14);
            // WAVE_FORMAT_EXTENSIBLE names its real format in the sub-format's first two bytes.
            if (format == 0xFFFE && size >= 26 && available >= 26) format = le16(body + 24);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            data = body;
            // The size is the file's own claim, so a cut-off file yields the samples that are
            // there rather than a read past the end.
            dataSize = std::min<std::size_t>(size, available);
        }
        // Bodies are padded to an even length, and the size leaves the pad byte out: a body of 5
        // bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + static_cast<std::size_t>(size) + (size & 1);
    }
    // Checked after the walk, so the chunks may come in either order. Without a format chunk the
    // values are still zero and are refused here, which also keeps the divisions below from
    // dividing by zero.
    bool supported = (format == 1 && (bits == 8 || bits == 16 || bits == 24)) || (format == 3 && bits == 32);
    if (!supported || channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        error = "unsupported WAVE format";
        return nullptr;
    }
    if (!data) {
        error = "no sound data";
        return nullptr;
    }
    std::size_t step = static_cast<std::size_t>(bits / 8);
    // Rounds down to whole frames: 11 bytes of 16-bit stereo are 5 samples, then 2 frames, so 4
    // samples are kept.
    std::size_t count = dataSize / step / static_cast<std::size_t>(channels) * static_cast<std::size_t>(channels);
    // Tested before the allocation, so an oversized file costs no sample memory.
    if (count > limits::kClipSamples) {
        error = "too long for a clip";
        return nullptr;
    }
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = sampleAt(data + i * step, format, bits);
    return std::make_shared<AudioClip>(clipName, static_cast<int>(rate), channels, std::move(samples));
}

std::shared_ptr<AudioClip> read(const std::string& path, const std::string& clipName, std::string& error) {
    return decodeFile(path, error, [&](const std::vector<unsigned char>& bytes) { return decode(bytes, clipName, error); });
}

bool write(const std::string& path, const AudioClip& clip) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    auto dataSize = static_cast<std::uint32_t>(clip.samples().size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 for "WAVE", 8 + 16 for the format chunk and 8 for
    // the data header make 36, plus the samples.
    put32(out, 36 + dataSize);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(clip.channels()));
    put32(out, static_cast<std::uint32_t>(clip.sampleRate()));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put32(out, static_cast<std::uint32_t>(clip.sampleRate() * clip.channels() * 2));
    put16(out, static_cast<std::uint16_t>(clip.channels() * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataSize);
    // Clamping comes first because a value beyond full scale would not fit 16 bits and would wrap.
    // Scaling by 32767 keeps +1 in range; decode divides by 32768, so it reads back slightly below
    // 1.
    for (float s : clip.samples())
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    return static_cast<bool>(out);
}

}  // namespace engine::WavFile
