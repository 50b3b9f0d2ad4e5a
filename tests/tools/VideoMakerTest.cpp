// The demo page videos as the build makes them: MP4 files of H.264 pictures and AAC sound
// of the page's length, read back through FFmpeg's own demuxer.
extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/EngineRig.h"

namespace {

// The program's output is thrown away, so the exit code is all a test learns from it, or -1 when
// it didn't exit normally. Both arguments reach the shell unquoted and must hold no spaces or
// shell characters.
int makeVideos(const std::string& dir, const std::string& which) {
    std::string command = std::string(NURA_VIDEOS_BIN) + " " + dir + " " + which + " > /dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(VideoMaker, APagesVideoIsH264AndAacInMp4OfAFewSeconds) {
    testing_support::TempDir dir;
    ASSERT_EQ(makeVideos(dir.path(), "qel_033_02_2D_2M"), 0);
    std::string path = dir.path() + "/qel_033_02_2D_2M.mp4";
    // Must start as null: avformat_open_input then allocates the context, which
    // avformat_close_input frees at the end.
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    // The checks in the loop run only for streams that exist; these flags make a missing one fail.
    bool picture = false, sound = false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            picture = true;
            EXPECT_EQ(p->codec_id, AV_CODEC_ID_H264);
            EXPECT_EQ(p->width, 1280);
            EXPECT_EQ(p->height, 720);
        }
        if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            sound = true;
            EXPECT_EQ(p->codec_id, AV_CODEC_ID_AAC);
            EXPECT_EQ(p->ch_layout.nb_channels, 2);
        }
    }
    EXPECT_TRUE(picture);
    EXPECT_TRUE(sound);
    // Duration counts microseconds. Dividing as integers would turn 8,400,000 into 8 and let it
    // pass the upper bound; the cast keeps 8.4.
    double seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    EXPECT_GE(seconds, 3.0);
    EXPECT_LE(seconds, 8.0);
    avformat_close_input(&format);
}

TEST(VideoMaker, AnUnknownNameMakesNothingAndSaysSo) {
    testing_support::TempDir dir;
    EXPECT_EQ(makeVideos(dir.path(), "qel_099_01_2D_2M"), 1);
    // A name that is turned down must not leave even a partial file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
