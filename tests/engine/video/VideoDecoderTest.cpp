// The video decoder on the demo page videos the build makes, and on files that are not
// whole.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/InputLimits.h"
#include "engine/video/VideoDecoder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineRig.h"
#include "tests/support/VideoFiles.h"

namespace {

using engine::VideoDecoder;

const std::string& kClip = testing_support::kDemoClip;

std::string copyOf(const testing_support::TempDir& dir, const std::string& name, double share, std::size_t garbage = 0) {
    return testing_support::videoCopy(dir, name, share, garbage);
}

TEST(VideoDecoder, ReadsEveryPictureInTimeOrderAndTheWholeSound) {
    std::string why;
    auto decoder = VideoDecoder::open(kClip, why);
    ASSERT_TRUE(decoder) << why;
    EXPECT_EQ(decoder->width(), 1280);
    EXPECT_EQ(decoder->height(), 720);
    EXPECT_NEAR(decoder->duration(), 4.0, 0.2);
    EXPECT_NEAR(decoder->frameRate(), 25.0, 0.5);
    EXPECT_TRUE(decoder->hasSound());
    VideoDecoder::Picture picture;
    std::int64_t count = 0;
    double last = -0.04;  // the first picture is at 0
    // A clock a little past the last picture taken takes the next one only, whatever the
    // decoder has ready.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        // Seen before trying: a decoder that finished after a failed try may still hold one.
        bool finished = decoder->finished();
        if (decoder->takePicture(last + 0.05, picture)) {
            EXPECT_GT(picture.time, last);
            EXPECT_EQ(picture.index, count) << "none is dropped";
            last = picture.time;
            ++count;
        } else if (finished) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Four seconds at 25 pictures a second; the encoder's edit list may hide one.
    EXPECT_GE(count, 99);
    EXPECT_LE(count, 100);
    EXPECT_NEAR(last, 4.0, 0.1);
    EXPECT_EQ(picture.y.size(), 1280u * 720u);
    EXPECT_EQ(picture.u.size(), 640u * 360u);
    EXPECT_TRUE(decoder->failure().empty());
    EXPECT_NEAR(static_cast<double>(decoder->soundFrames()) / VideoDecoder::kSampleRate, 4.0, 0.1);
    // The sound is kept a little behind the play position (the clock of the last picture).
    std::vector<float> sound(4410 * 2);
    ASSERT_EQ(decoder->copySound(3 * 44100, 4410, sound.data()), 4410);
    float loudest = 0;
    for (float s : sound) loudest = std::max(loudest, std::abs(s));
    EXPECT_GT(loudest, 0.02f) << "the tune plays";
    // Its sound is an audio stream an output can play.
    const engine::AudioStream& stream = *decoder;
    EXPECT_EQ(stream.sampleRate(), 44100);
    std::vector<float> same(sound.size());
    EXPECT_EQ(stream.read(3 * 44100, 4410, same.data()), 4410);
    EXPECT_EQ(same, sound);
    // What was played long before is no longer kept: it reads as silence.
    std::fill(same.begin(), same.end(), 1.0f);
    EXPECT_EQ(stream.read(0, 4410, same.data()), 4410);
    EXPECT_EQ(*std::max_element(same.begin(), same.end()), 0.0f);
}

TEST(VideoDecoder, TakesThePictureDueAtTheClockAndDropsTheOnesBefore) {
    std::string why;
    auto decoder = VideoDecoder::open(kClip, why);
    ASSERT_TRUE(decoder) << why;
    VideoDecoder::Picture picture;
    EXPECT_FALSE(decoder->takePicture(-1, picture)) << "nothing is due before the start";
    // As the clock runs to a second, each call gives a picture no later than the clock, and
    // repeated calls reach the one due (the last before it) once it is decoded.
    for (double clock = 0.1; clock < 1.05; clock += 0.1) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool due = false;
        while (!due && std::chrono::steady_clock::now() < until) {
            if (decoder->takePicture(clock, picture)) {
                EXPECT_LE(picture.time, clock + 1e-9);
                due = picture.time > clock - 0.04 - 1e-9;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        EXPECT_TRUE(due) << "the picture due at " << clock;
    }
}

TEST(VideoDecoder, AMissingOrForeignFileIsRefusedWithAReason) {
    testing_support::TempDir dir;
    std::string text = dir.path() + "/notes.mp4";
    std::ofstream(text) << "this is not a video";
    for (const std::string& path : {dir.path() + "/missing.mp4", text}) {
        std::string why;
        EXPECT_FALSE(VideoDecoder::open(path, why)) << path;
        EXPECT_FALSE(why.empty()) << path;
    }
}

TEST(VideoDecoder, ATruncatedFileEndsOrFailsWithoutAHang) {
    testing_support::TempDir dir;
    std::string path = copyOf(dir, "half.mp4", 0.5);
    std::string why;
    auto decoder = VideoDecoder::open(path, why);
    ASSERT_TRUE(decoder) << "its index comes first: " << why;
    VideoDecoder::Picture picture;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!decoder->finished() && std::chrono::steady_clock::now() < until) decoder->takePicture(1e9, picture);
    EXPECT_TRUE(decoder->finished());
}

TEST(VideoDecoder, ADamagedFileIsDecodedToItsEndOrItsFailureWithoutACrash) {
    testing_support::TempDir dir;
    std::string path = copyOf(dir, "damaged.mp4", 1.0, 60000);
    std::string why;
    auto decoder = VideoDecoder::open(path, why);
    ASSERT_TRUE(decoder) << "its index is whole: " << why;
    VideoDecoder::Picture picture;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!decoder->finished() && std::chrono::steady_clock::now() < until) decoder->takePicture(1e9, picture);
    EXPECT_TRUE(decoder->finished());
}

TEST(VideoDecoder, StartingLaterGivesThePicturesAndSoundFromThere) {
    std::string why;
    auto decoder = VideoDecoder::open(kClip, why, 2.0);
    ASSERT_TRUE(decoder) << why;
    VideoDecoder::Picture picture;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!decoder->takePicture(2.0, picture) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NEAR(picture.time, 2.0, 0.021) << "the picture of the place, not its key picture's";
    EXPECT_NEAR(static_cast<double>(picture.index), 50, 1) << "counted from the start of the file";
    while (decoder->soundFrames() < 2 * 44100 + 8820 && !decoder->finished() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // What lies before the place is silence; the tune is there from it on.
    std::vector<float> sound(4410 * 2, 1.0f);
    ASSERT_EQ(decoder->copySound(0, 4410, sound.data()), 4410);
    EXPECT_EQ(*std::max_element(sound.begin(), sound.end()), 0.0f);
    ASSERT_EQ(decoder->copySound(2 * 44100 + 4410, 4410, sound.data()), 4410);
    float loudest = 0;
    for (float s : sound) loudest = std::max(loudest, std::abs(s));
    EXPECT_GT(loudest, 0.02f);
    while (!decoder->finished() && std::chrono::steady_clock::now() < until) decoder->takePicture(1e9, picture);
    EXPECT_NEAR(static_cast<double>(decoder->soundFrames()) / VideoDecoder::kSampleRate, 4.0, 0.1) << "counted from the start";
}

TEST(VideoDecoder, AFileCutShortIsAFailureNotAnEnd) {
    testing_support::TempDir dir;
    for (double share : {0.3, 0.6, 0.9}) {
        std::string path = copyOf(dir, "cut.mp4", share);
        std::string why;
        auto decoder = VideoDecoder::open(path, why);
        ASSERT_TRUE(decoder) << "cut at " << share << ", its index comes first: " << why;
        VideoDecoder::Picture picture;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!decoder->finished() && std::chrono::steady_clock::now() < until) decoder->takePicture(1e9, picture);
        ASSERT_TRUE(decoder->finished());
        EXPECT_FALSE(decoder->failure().empty()) << "cut at " << share << " of its bytes";
    }
}

TEST(VideoDecoder, DestroyingItMidwayStopsItsThreadAtOnce) {
    std::string why;
    auto decoder = VideoDecoder::open(kClip, why);
    ASSERT_TRUE(decoder) << why;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(decoder->finished()) << "its pool is full and nobody takes the pictures";
    // Its thread waits for room in the pool; destroying it wakes and joins it (a hang here
    // would be the test's timeout).
    decoder.reset();
    EXPECT_FALSE(decoder);
}

// A decoder's file played on a clock of its own, as an output plays it: a sixtieth of a
// second a step, each step once the decoder has decoded the sound that far or after a
// moment's wait (an output plays silence for sound that has not come), for `seconds` of the
// file or to its end, within a watchdog.
struct Played {
    bool ended = false;
    double clock = 0;
    std::int64_t mostSoundKept = 0;
};

Played play(VideoDecoder& decoder, double seconds) {
    VideoDecoder::Picture picture;
    std::vector<float> sound(735 * 2);
    Played played;
    auto watchdog = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto stepFrom = std::chrono::steady_clock::now();
    while (played.clock < seconds && std::chrono::steady_clock::now() < watchdog) {
        auto due = static_cast<std::int64_t>((played.clock + 0.1) * VideoDecoder::kSampleRate);
        if (decoder.hasSound() && !decoder.finished() && decoder.soundFrames() < due &&
            std::chrono::steady_clock::now() - stepFrom < std::chrono::milliseconds(2)) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        stepFrom = std::chrono::steady_clock::now();
        decoder.copySound(static_cast<std::int64_t>(played.clock * VideoDecoder::kSampleRate), 735, sound.data());
        decoder.takePicture(played.clock, picture);
        played.mostSoundKept = std::max(played.mostSoundKept, decoder.keptSoundFrames());
        if ((played.ended = decoder.drained())) break;
        played.clock += 1.0 / 60;
    }
    return played;
}

// Files that a hostile pack could hold, each opened and played in a process of its own: the
// ones too large to play are refused before they take their size in memory, the others play
// without the memory their stated length would take (a sound track is not kept whole), and
// none takes much more than playing a page video does, nor maps more than a device's worth.
TEST(VideoDecoder, HostileFilesAreRefusedOrPlayWithinTheirLimits) {
    testing_support::TempDir dir;
    const std::string tiny = "-f lavfi -i color=c=red:s=16x16:r=25:d=";
    struct Case {
        const char* what;
        std::string path;
        const char* refusal;  // null: it plays
        double seconds;       // of the file to play
    } cases[] = {
        {"a page video", kClip, nullptr, 2},
        {"pictures of 8192 x 8192",
         testing_support::generatedVideo(
             dir, "big.mp4", "-f lavfi -i color=c=blue:s=8192x8192:r=25:d=0.04 -c:v libx264 -preset ultrafast -pix_fmt yuv420p"),
         "more than the 4096 a side", 0},
        {"its sound 100000 s in",
         testing_support::generatedVideo(
             dir, "late.mp4", tiny + "1 -itsoffset 100000 -f lavfi -i sine=d=1 -c:v libx264 -preset ultrafast -c:a aac -pix_fmt yuv420p"),
         nullptr, 3},
        {"ten hours long",
         testing_support::generatedVideo(dir, "long.mp4",
                                         "-f lavfi -i color=c=green:s=16x16:r=1/3600:d=36000 -f lavfi -i sine=d=1 -c:v libx264 -preset "
                                         "ultrafast -c:a aac -pix_fmt yuv420p"),
         nullptr, 3},
        {"a minute of sound",
         testing_support::generatedVideo(dir, "minute.mp4",
                                         tiny + "60 -f lavfi -i sine=d=60 -c:v libx264 -preset ultrafast -c:a aac -pix_fmt yuv420p"),
         nullptr, 61},
    };
    // Sound held at most: what may lie ahead of the play position and behind it, and a packet.
    const auto mostKept = static_cast<std::int64_t>(
        (engine::limits::kVideoSoundAheadSeconds + engine::limits::kVideoSoundBehindSeconds + 1) * VideoDecoder::kSampleRate);
    constexpr std::uint64_t kAddressSpace = 2ull << 30;
    long pageVideoPeak = 0;
    for (const auto& c : cases) {
        ASSERT_FALSE(c.path.empty()) << c.what << ": the ffmpeg tool made no file";
        auto outcome = testing_support::inChild(
            [&] {
                std::string why;
                auto decoder = VideoDecoder::open(c.path, why);
                if (c.refusal) return !decoder && why.find(c.refusal) != std::string::npos ? 0 : 1;
                if (!decoder) return 2;
                Played played = play(*decoder, c.seconds);
                if (!played.ended && played.clock < c.seconds) return 3;
                return played.mostSoundKept <= mostKept ? 0 : 4;
            },
            kAddressSpace);
        // 1: not refused as it should be; 2: refused; 3: neither played nor ended; 4: sound kept whole.
        EXPECT_EQ(outcome.exitCode, 0) << c.what;
        if (!pageVideoPeak) pageVideoPeak = outcome.peakKilobytes;
        EXPECT_LE(outcome.peakKilobytes, pageVideoPeak + 64 * 1024) << c.what << ": the page video's peak was " << pageVideoPeak << " KB";
    }
}

}  // namespace
