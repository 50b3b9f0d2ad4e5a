#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "engine/audio/OggFile.h"
#include "engine/audio/WavFile.h"
#include "engine/storage/Resources.h"
#include "tests/support/EngineRig.h"

using engine::AudioClip;
using testing_support::TempDir;

namespace {

std::vector<float> sine(int frames, int rate, float hz) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) s[static_cast<std::size_t>(i)] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * hz * i / rate);
    return s;
}

// Encodes mono samples as Ogg Vorbis, for a real file to decode.
std::vector<unsigned char> encodeOgg(const std::vector<float>& samples, int rate) {
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 1, rate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::vector<unsigned char> out;
    ogg_page page;
    auto flushPages = [&](bool all) {
        while (all ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    flushPages(true);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(samples.size()));
    std::copy(samples.begin(), samples.end(), buffer[0]);
    vorbis_analysis_wrote(&dsp, static_cast<int>(samples.size()));
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            flushPages(false);
        }
    }
    flushPages(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace

TEST(WavFile, WrittenClipsReadBackWithTheirRateChannelsAndLength) {
    TempDir dir;
    AudioClip clip("tone", 22050, 1, sine(2205, 22050, 440));
    ASSERT_TRUE(engine::WavFile::write(dir.path() + "/tone.wav", clip));
    std::string error;
    auto back = engine::WavFile::read(dir.path() + "/tone.wav", "tone", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->sampleRate(), 22050);
    EXPECT_EQ(back->channels(), 1);
    EXPECT_EQ(back->frames(), 2205);
    EXPECT_NEAR(back->length(), 0.1, 1e-9);
    for (std::size_t i = 0; i < 2205; i += 97) EXPECT_NEAR(back->samples()[i], clip.samples()[i], 1e-4f);
}

TEST(WavFile, DamagedFilesAreRefusedWithAReason) {
    std::vector<unsigned char> good;
    {
        TempDir dir;
        engine::WavFile::write(dir.path() + "/a.wav", AudioClip("a", 8000, 2, std::vector<float>(64, 0.25f)));
        std::ifstream in(dir.path() + "/a.wav", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    struct Case {
        std::vector<unsigned char> bytes;
        const char* error;
    };
    auto truncatedHeader = std::vector<unsigned char>(good.begin(), good.begin() + 20);
    auto noData = std::vector<unsigned char>(good.begin(), good.begin() + 36);
    auto badBits = good;
    badBits[34] = 12;
    auto hugeData = good;
    hugeData[40] = hugeData[41] = hugeData[42] = 0xff;  // claims more than the file holds
    const Case cases[] = {
        {{'R', 'I', 'F', 'F'}, "not a RIFF WAVE file"},
        {truncatedHeader, "unsupported WAVE format"},
        {noData, "no sound data"},
        {badBits, "unsupported WAVE format"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::WavFile::decode(c.bytes, "x", error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    auto cut = engine::WavFile::decode(hugeData, "x", error);
    ASSERT_TRUE(cut) << "what is there is read";
    EXPECT_EQ(cut->frames(), 32);
}

TEST(OggFile, DecodesARealVorbisStream) {
    auto bytes = encodeOgg(sine(11025, 22050, 330), 22050);
    std::string error;
    auto clip = engine::OggFile::decode(bytes, "voice", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "voice");
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_NEAR(clip->length(), 0.5, 0.01);
    float peak = 0;
    for (float s : clip->samples()) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.5f, 0.1f);

    EXPECT_FALSE(engine::OggFile::decode({1, 2, 3, 4}, "x", error));
    EXPECT_EQ(error, "not an Ogg Vorbis file");
}

TEST(Resources, LoadsTheClipsOfAFolderByName) {
    TempDir dir;
    engine::WavFile::write(dir.path() + "/BtnSnd.wav", AudioClip("BtnSnd", 22050, 1, sine(500, 22050, 900)));
    auto ogg = encodeOgg(sine(4000, 22050, 500), 22050);
    std::ofstream(dir.path() + "/Main_BGM.ogg", std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()),
                                                                       static_cast<std::streamsize>(ogg.size()));
    std::ofstream(dir.path() + "/broken.wav") << "nothing";
    std::ofstream(dir.path() + "/notes.txt") << "ignored";
    testing_support::QuietLog quiet;
    engine::Resources resources(quiet.log);
    EXPECT_EQ(resources.loadClips(dir.path()), 2);
    EXPECT_NE(resources.clip("BtnSnd"), nullptr);
    EXPECT_NE(resources.clip("Main_BGM"), nullptr);
    EXPECT_EQ(resources.clip("broken"), nullptr);
    EXPECT_TRUE(quiet.log.contains("broken.wav' skipped: not a RIFF WAVE file"));
}
