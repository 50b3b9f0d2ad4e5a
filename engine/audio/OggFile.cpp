/*
 * Turns Ogg Vorbis bytes into clips and clips into Ogg Vorbis bytes, all in memory. Decoding gives
 * the vorbisfile library callbacks that read and seek in a byte vector, then gathers its float
 * blocks into interleaved samples. Encoding goes the other way: samples are handed over in chunks,
 * analysed into packets, and the packets are collected into pages appended to the output. Failures
 * set the error text and return a null clip or an empty vector.
 */
#include "engine/audio/OggFile.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/core/FileBytes.h"
#include "engine/core/InputLimits.h"

namespace engine::OggFile {

namespace {

// Refers to the caller's bytes without copying them, so they must outlive the decoding.
struct Memory {
    const std::vector<unsigned char>& bytes;
    std::size_t at = 0;
};

std::size_t readMemory(void* into, std::size_t size, std::size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    std::size_t wanted = size * count;
    // The position stays within the size, as seekMemory() refuses anything beyond it; the
    // subtraction therefore cannot wrap, and at the end it gives 0 bytes.
    std::size_t given = std::min(wanted, m->bytes.size() - m->at);
    // An empty file has no bytes to copy from (and no address to give memcpy).
    if (given > 0) std::memcpy(into, m->bytes.data() + m->at, given);
    m->at += given;
    return size == 0 ? 0 : given / size;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                            : static_cast<ogg_int64_t>(m->bytes.size());
    ogg_int64_t to = base + offset;
    // Standing exactly at the end is allowed. With 100 bytes, -10 from the end lands on 90, while
    // 5 past the end is refused and leaves the position as it was.
    if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes.size())) return -1;
    m->at = static_cast<std::size_t>(to);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

}  // namespace

std::shared_ptr<AudioClip> decode(const std::vector<unsigned char>& bytes, const std::string& clipName, std::string& error) {
    Memory memory{bytes};
    OggVorbis_File file;
    // No close callback: the bytes belong to the caller.
    ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) {
        error = "not an Ogg Vorbis file";
        return nullptr;
    }
    vorbis_info* info = ov_info(&file, -1);
    int channels = info ? info->channels : 0;
    long rate = info ? info->rate : 0;
    // Checked before anything is decoded, so that the samples below are gathered with a usable
    // channel count and rate. The file state is open by now, so each exit from here on has to
    // clear it.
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
        // A gap in the data is not fatal: decoding goes on with what follows it, while other
        // negative results end it.
        if (frames == OV_HOLE) continue;
        if (frames < 0) {
            ov_clear(&file);
            error = "damaged Ogg Vorbis data";
            return nullptr;
        }
        if (frames == 0) break;
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) samples.push_back(std::clamp(pcm[c][f], -1.0f, 1.0f));
        // Checked after each block, so an overlong file stops early instead of filling memory. The
        // count covers all channels together: the limit is reached twice as soon in stereo as in
        // mono.
        if (samples.size() > limits::kClipSamples) {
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

namespace {

// The encoder's state, let go of in reverse order however the encoding ends.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // These two flags tell the destructor which states were initialised: when the encoder refuses
    // the format, just the comment and info are cleared.
    bool analysing = false;
    bool streaming = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (streaming) ogg_stream_clear(&stream);
        if (analysing) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // A copy would clear the same library memory a second time.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    void append(std::vector<unsigned char>& out, const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    // Every packet the analysis has ready, into pages.
    void drain(std::vector<unsigned char>& out) {
        ogg_packet packet;
        ogg_page page;
        // One block may yield several packets or none yet, and a packet need not fill a page,
        // hence the nested loops. Only pages the library considers ready are taken; the remainder
        // stays in the stream until encode() flushes it.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) append(out, page);
            }
        }
    }
};

}  // namespace

std::vector<unsigned char> encode(const AudioClip& clip, float quality, std::string& error) {
    Encoder e;
    int channels = clip.channels();
    if (channels < 1 || vorbis_encode_init_vbr(&e.info, channels, clip.sampleRate(), std::clamp(quality, -0.1f, 1.0f)) != 0) {
        error = "the encoder takes no " + std::to_string(channels) + "-channel sound at " + std::to_string(clip.sampleRate()) + " Hz";
        return {};
    }
    vorbis_comment_add_tag(&e.comment, "ENCODER", "nura");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    e.analysing = true;
    // The serial number tells apart streams sharing a file; with one stream a fixed number is
    // enough.
    ogg_stream_init(&e.stream, 1);
    e.streaming = true;

    std::vector<unsigned char> out;
    ogg_packet header, comments, books;
    // The decoder needs these three packets in this order before it can read sound.
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &books);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &books);
    ogg_page page;
    // The headers stand on pages of their own, before any sound.
    while (ogg_stream_flush(&e.stream, &page)) e.append(out, page);

    const auto& samples = clip.samples();
    constexpr long long kChunk = 4096;
    for (long long first = 0; first < clip.frames(); first += kChunk) {
        // The last chunk may be shorter: 10000 frames go in as 4096, 4096 and 1808.
        long long count = std::min(kChunk, clip.frames() - first);
        float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(count));
        // The encoder wants one array per channel, so the interleaved samples are taken apart.
        for (long long i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = samples[static_cast<std::size_t>((first + i) * channels + c)];
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(count));
        e.drain(out);
    }
    // Writing zero frames marks the end of the sound. It lets the analysis release the blocks it
    // was still holding back, so one more drain has to follow before the last, partly filled page
    // is flushed.
    vorbis_analysis_wrote(&e.dsp, 0);
    e.drain(out);
    while (ogg_stream_flush(&e.stream, &page)) e.append(out, page);
    return out;
}

}  // namespace engine::OggFile
