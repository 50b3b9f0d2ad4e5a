// The camera service with its picture, video and synthetic sources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <tuple>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "tests/support/ChildProcess.h"
#include "tests/support/HugePicture.h"
#include "vision/VideoCaptureAPI.h"

namespace {

class CameraService : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("nura-camera-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        service().pvCamera_delete();
        service().setScreenRotation(0);
        std::string ignored;
        service().choose("", ignored);
        std::filesystem::remove_all(dir_);
    }
    static vision::VideoCaptureAPI& service() { return *vision::VideoCaptureAPI::instance(); }

    // A picture whose left half is red and right half blue, to see which way it turned.
    std::string halves() {
        cv::Mat picture(400, 400, CV_8UC3, cv::Scalar(255, 0, 0));
        picture(cv::Rect(0, 0, 200, 400)).setTo(cv::Scalar(0, 0, 255));
        std::string path = (dir_ / "halves.png").string();
        cv::imwrite(path, picture);
        return path;
    }
    std::vector<std::uint8_t> grab() {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(service().width() * service().height() * 4), 7);
        last_ = service().getImage(buffer.data());
        return buffer;
    }
    cv::Vec4b at(const std::vector<std::uint8_t>& rgba, int x, int y) const {
        const std::uint8_t* p = &rgba[static_cast<std::size_t>((y * service().width() + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }

    std::filesystem::path dir_;
    int last_ = 0;
};

TEST_F(CameraService, RefusesUnknownSpellingsAndFilesItCannotRead) {
    std::string why;
    for (const char* bad : {"camera", "webcam:", "webcam:x", "webcam:12345", "file:/no/such.png", "video:/no/such.mp4", "ftp:x"}) {
        why.clear();
        EXPECT_FALSE(service().choose(bad, why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    std::string text = (dir_ / "not-a-picture.png").string();
    std::ofstream(text) << "hello";
    EXPECT_FALSE(service().choose("file:" + text, why));
}

// Picture files far larger than a camera's picture, each shown in a process of its own: one
// that can be is shrunk as it is decoded (its frame comes, and the memory it takes is about a
// small picture's), one too large even for that is refused from its header with the reason.
TEST_F(CameraService, APictureFarLargerThanACamerasIsShrunkAsItIsReadOrRefused) {
    cv::Mat photo(4000, 6000, CV_8UC3, cv::Scalar(0, 0, 255));
    std::string photoPath = (dir_ / "photo.jpg").string();
    cv::imwrite(photoPath, photo);
    photo.release();
    struct Case {
        const char* what;
        std::string path;
        const char* refusal;  // null: shown
    } cases[] = {
        {"a small picture", halves(), nullptr},
        {"a photo of 6000 x 4000", photoPath, nullptr},
        {"a picture of 16000 x 16000", testing_support::writeHugePng((dir_ / "16k.png").string(), 16000, 16000), nullptr},
        {"a picture of 30000 x 30000", testing_support::writeHugePng((dir_ / "30k.png").string(), 30000, 30000),
         "more than the 268435456 pixels"},
    };
    long smallPeak = 0;
    for (const auto& c : cases) {
        auto outcome = testing_support::inChild([&] {
            std::string why;
            if (!service().showPicture(c.path, why)) return c.refusal && why.find(c.refusal) != std::string::npos ? 0 : 1;
            if (c.refusal) return 2;
            service().pvCamera_create(2, 0, 2, -1);
            auto frame = grab();
            if (last_ != 1) return 3;
            // The red photo, shrunk, is red still.
            return c.path != photoPath || at(frame, service().width() / 2, service().height() / 2)[0] > 200 ? 0 : 4;
        });
        // 1: refused when it should be shown, or for another reason; 2: shown when it should be
        // refused; 3: no frame; 4: the shrunk photo is not as it was.
        EXPECT_EQ(outcome.exitCode, 0) << c.what;
        if (!smallPeak) smallPeak = outcome.peakKilobytes;
        EXPECT_LE(outcome.peakKilobytes, smallPeak + 160 * 1024) << c.what << ": the small picture's peak was " << smallPeak << " KB";
    }
}

TEST_F(CameraService, GivesNoFrameBeforeItIsCreatedAndThePictureAtTheModesSize) {
    std::string why;
    ASSERT_TRUE(service().showPicture(halves(), why)) << why;
    std::uint8_t untouched[4] = {1, 2, 3, 4};
    EXPECT_EQ(service().getImage(untouched), 0);
    EXPECT_EQ(untouched[0], 1);
    for (auto [mode, w, h] : {std::tuple{0, 640, 480}, std::tuple{1, 640, 480}, std::tuple{2, 1280, 720}, std::tuple{3, 1280, 720}}) {
        service().pvCamera_create(mode, 0, 2, -1);
        EXPECT_EQ(service().width(), w);
        EXPECT_EQ(service().height(), h);
        auto frame = grab();
        EXPECT_EQ(last_, 1);
        // Red left, blue right, opaque; the whole picture shows, on grey where it ends.
        EXPECT_GT(at(frame, w / 2 - 40, h / 2)[0], 200);
        EXPECT_GT(at(frame, w / 2 + 40, h / 2)[2], 200);
        EXPECT_EQ(at(frame, w / 2, h / 2)[3], 255);
        EXPECT_EQ(at(frame, 2, h / 2), cv::Vec4b(128, 128, 128, 255));
    }
    service().pvCamera_delete();
    EXPECT_FALSE(service().created());
    EXPECT_EQ(service().getImage(untouched), 0);
}

TEST_F(CameraService, OnAPortraitScreenFramesComeTurnedAsFromAPhonesSensor) {
    std::string why;
    ASSERT_TRUE(service().showPicture(halves(), why)) << why;
    service().setScreenRotation(-90);
    service().pvCamera_create(1, 0, 2, -1);
    auto frame = grab();
    // Turned a quarter to the left: the picture's left half is now at the bottom.
    EXPECT_GT(at(frame, 320, 300)[0], 200) << "red below";
    EXPECT_GT(at(frame, 320, 180)[2], 200) << "blue above";
}

TEST_F(CameraService, WithoutAWebcamThereIsNoCameraAndNoFrameButThePictureOnceChosen) {
    std::string why;
    ASSERT_TRUE(service().choose("webcam:99", why));
    service().pvCamera_create(1, 0, 2, -1);
    EXPECT_TRUE(service().created());
    EXPECT_FALSE(service().hasCamera());
    auto frame = grab();
    EXPECT_EQ(last_, 0) << "no frame";
    EXPECT_EQ(at(frame, 3, 3), cv::Vec4b(7, 7, 7, 7)) << "the buffer as it was";
    EXPECT_NE(service().describe().find("no camera: webcam 99 cannot be opened"), std::string::npos) << service().describe();
    service().pvCamera_focus();
    EXPECT_EQ(service().focusCount(), 1);

    ASSERT_TRUE(service().showPicture(halves(), why)) << why;
    EXPECT_TRUE(service().hasCamera());
    grab();
    EXPECT_EQ(last_, 1);
}

TEST_F(CameraService, PlaysAVideoFileOnItsOwnThreadAndStartsItAgainAtItsEnd) {
    std::string path = (dir_ / "clip.avi").string();
    {
        cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {320, 240});
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 6; ++i) writer.write(cv::Mat(240, 320, CV_8UC3, cv::Scalar(0, i % 2 ? 255 : 0, i % 2 ? 0 : 255)));
    }
    std::string why;
    ASSERT_TRUE(service().choose("video:" + path, why)) << why;
    service().pvCamera_create(1, 0, 2, -1);
    // Frames arrive from the reader at the clip's rate: the colour keeps changing for
    // longer than the clip lasts (six frames, a fifth of a second), so more than eight
    // changes are three turns of it. The watchdog is for a machine too busy to show them.
    int changes = 0;
    int previous = -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (changes <= 8 && std::chrono::steady_clock::now() < until) {
        auto frame = grab();
        if (last_ == 1) {
            int colour = at(frame, 320, 240)[0] > 200 ? 0 : at(frame, 320, 240)[1] > 200 ? 1 : 2;
            if (previous >= 0 && colour != previous) ++changes;
            previous = colour;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(changes, 8) << "the clip starts again at its end";
    service().pvCamera_delete();
}

TEST_F(CameraService, TheSyntheticViewShowsThePageDimmedAndBlurredAsAsked) {
    std::string page = halves();
    std::string why;
    ASSERT_TRUE(service().showSynthetic(page, {.width = 0.5f, .light = 0.5f}, why)) << why;
    service().pvCamera_create(1, 0, 2, -1);
    auto frame = grab();
    cv::Vec4b left = at(frame, 320 - 60, 240), right = at(frame, 320 + 60, 240);
    EXPECT_NEAR(left[0], 127, 4) << "red at half light";
    EXPECT_NEAR(right[2], 127, 4) << "blue at half light";
    EXPECT_FALSE(service().showSynthetic("/no/such.png", {}, why));
}

}  // namespace
