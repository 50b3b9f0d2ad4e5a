#include "engine/audio/OggFile.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/core/FileBytes.h"

namespace engine::OggFile {

namespace {

struct Memory {
    const std::vector<unsigned char>& bytes;
    std::size_t at = 0;
};

std::size_t readMemory(void* into, std::size_t size, std::size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    std::size_t wanted = size * count;
    std::size_t given = std::min(wanted, m->bytes.size() - m->at);
    std::memcpy(into, m->bytes.data() + m->at, given);
    m->at += given;
    return size == 0 ? 0 : given / size;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                                                   : static_cast<ogg_int64_t>(m->bytes.size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes.size())) return -1;
    m->at = static_cast<std::size_t>(to);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

// Ten minutes of sound is far beyond any clip of the app; a file claiming more is refused.
constexpr long long kMaxFrames = 10LL * 60 * 48000;

}  // namespace

std::shared_ptr<AudioClip> decode(const std::vector<unsigned char>& bytes, const std::string& clipName, std::string& error) {
    Memory memory{bytes};
    OggVorbis_File file;
    ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) {
        error = "not an Ogg Vorbis file";
        return nullptr;
    }
    vorbis_info* info = ov_info(&file, -1);
    int channels = info ? info->channels : 0;
    long rate = info ? info->rate : 0;
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        ov_clear(&file);
        error = "unsupported Ogg Vorbis stream";
        return nullptr;
    }
    std::vector<float> samples;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames == OV_HOLE) continue;
        if (frames < 0) {
            ov_clear(&file);
            error = "damaged Ogg Vorbis data";
            return nullptr;
        }
        if (frames == 0) break;
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) samples.push_back(std::clamp(pcm[c][f], -1.0f, 1.0f));
        if (static_cast<long long>(samples.size()) / channels > kMaxFrames) {
            ov_clear(&file);
            error = "too long for a clip";
            return nullptr;
        }
    }
    ov_clear(&file);
    return std::make_shared<AudioClip>(clipName, static_cast<int>(rate), channels, std::move(samples));
}

std::shared_ptr<AudioClip> read(const std::string& path, const std::string& clipName, std::string& error) {
    return decodeFile(path, error, [&](const std::vector<unsigned char>& bytes) { return decode(bytes, clipName, error); });
}

}  // namespace engine::OggFile
