// Videos as phones and editors make them, made small by the ffmpeg tool at test time: turned
// by a display matrix, portrait, in BT.601, BT.709 and BT.2020, studio and full range, HLG and
// PQ. Each is decoded and drawn headless as the screens draw it, and checked by its pixels.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/EglContext.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/YuvTexture.h"
#include "engine/video/VideoDecoder.h"
#include "tests/support/EngineRig.h"
#include "tests/support/VideoFiles.h"

namespace {

using Rgb = std::array<int, 3>;

// The first picture of a file, waited for with a watchdog.
bool firstPicture(engine::VideoDecoder& decoder, engine::VideoDecoder::Picture& picture) {
    // The steady clock bounds the wait, so a decoder that never delivers ends in false after
    // twenty seconds and the caller's assertion reports it, where an open loop would hang the
    // test.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        // A clock of 1e9 seconds lies past any picture of these clips, so whatever is decoded is
        // due at once. If several are ready the earlier ones are dropped, which makes no
        // difference here because each clip shows one unchanging image.
        if (decoder.takePicture(1e9, picture)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A picture's planes drawn as the screens draw a video, on a target of its size: its
// colours at a point (from the top left).
class Drawn {
public:
    // All the drawing happens in the constructor and only the pixels read back are used
    // afterwards. The target, the batch and the texture are locals, so they are gone before the
    // context they were made in, which the object keeps.
    Drawn(const engine::VideoDecoder& decoder, const engine::VideoDecoder::Picture& picture)
        : width_(picture.width), height_(picture.height) {
        std::string error;
        context_ = engine::EglContext::create(error);
        EXPECT_TRUE(context_) << error;
        if (!context_) return;
        engine::Framebuffer target(width_, height_);
        auto batch = engine::SpriteBatch::create(error);
        EXPECT_TRUE(batch) << error;
        // Row strides are passed in bytes, not samples, so each plane's width is multiplied by the
        // sample size. Leaving it out would shear the 10-bit cases, whose samples take two bytes.
        int bytes = decoder.sampleBytes();
        engine::YuvTexture frame(width_, height_, bytes);
        frame.setColour(decoder.colour());
        // A 4:2:0 chroma row has half the luma samples, rounded up so that an odd width keeps its
        // last column: 64 gives 32 samples, 33 would give 17.
        int chroma = (width_ + 1) / 2 * bytes;
        frame.update(picture.y, width_ * bytes, picture.u, chroma, picture.v, chroma);
        target.bind();
        batch->begin(width_, height_);
        batch->drawVideo(frame, {0, 0, static_cast<float>(width_), static_cast<float>(height_)}, engine::Color::white());
        batch->end();
        // The pixels are copied out after the batch has ended and while the target still exists,
        // so at() needs no GL call.
        pixels_ = target.readPixels();
    }
    // The point has to lie inside the picture, as nothing here checks it. Pixels are four bytes
    // each in rows from the top, so (12, 16) in a picture 64 wide starts at byte (16 * 64 + 12) *
    // 4 = 4144; the fourth byte is left out.
    Rgb at(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

private:
    int width_, height_;
    // Held as a member so that the context outlives the GL objects made in the constructor.
    std::unique_ptr<engine::EglContext> context_;
    std::vector<std::uint8_t> pixels_;
};

std::string text(const Rgb& c) { return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]); }

// The tolerance holds for each channel by itself, not for their sum: with 3 levels, (203, 97, 53)
// is near (200, 100, 50) and (204, 100, 50) is not.
bool near(const Rgb& a, const Rgb& b, int levels) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[static_cast<std::size_t>(c)] - b[static_cast<std::size_t>(c)]) > levels) return false;
    return true;
}

}  // namespace

// The expected layout is read from the ffmpeg tool's own output, so the test needs no assumption
// about which way a given angle turns. Size and colours are both checked, since a half turn leaves
// the size as it was and shows only in the colours.
TEST(VideoPicture, TheTurnOfTheDisplayMatrixIsAppliedAsPlayersApplyIt) {
    testing_support::TempDir dir;
    // Landscape as stored: red on the left, blue on the right.
    std::string stored =
        testing_support::generatedVideo(dir, "stored.mp4",
                                        "-f lavfi -i color=red:s=32x32:d=0.2 -f lavfi -i color=blue:s=32x32:d=0.2 -filter_complex hstack "
                                        "-c:v libx264 -qp 0 -pix_fmt yuv420p");
    ASSERT_FALSE(stored.empty());
    for (int rotate : {90, 180, 270}) {
        std::string turned = testing_support::turnedVideo(dir, stored, "turned" + std::to_string(rotate) + ".mp4", rotate);
        ASSERT_FALSE(turned.empty());
        // The ffmpeg tool's own upright picture, as players show it: where the red is.
        std::string shown = dir.path() + "/shown.rgb";
        // The ffmpeg tool applies the display matrix by default when it decodes. The raw output
        // has no header and three bytes a pixel, and -y lets each turn overwrite the file of the
        // one before.
        std::string upright = "ffmpeg -v error -nostdin -y -i '" + turned + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + shown + "'";
        ASSERT_EQ(std::system(upright.c_str()), 0);
        std::ifstream in(shown, std::ios::binary);
        std::vector<unsigned char> rgb((std::istreambuf_iterator<char>(in)), {});
        std::string why;
        auto decoder = engine::VideoDecoder::open(turned, why);
        ASSERT_TRUE(decoder) << why;
        int width = decoder->width(), height = decoder->height();
        // The stored picture is 64 x 32. A quarter turn swaps the sides and a half turn keeps
        // them, and the decoder is expected to report the size after turning.
        EXPECT_EQ(width, rotate == 180 ? 64 : 32) << rotate;
        EXPECT_EQ(height, rotate == 180 ? 32 : 64) << rotate;
        // This guards the indexing below: a 64 x 32 picture must give 6144 bytes, and a shorter
        // file would be read past its end.
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width * height * 3));
        engine::VideoDecoder::Picture picture;
        ASSERT_TRUE(firstPicture(*decoder, picture));
        Drawn drawn(*decoder, picture);
        // Four points near the corners: each red or blue as the player's picture has it.
        for (auto [x, y] : {std::pair{4, 4}, std::pair{width - 5, 4}, std::pair{4, height - 5}, std::pair{width - 5, height - 5}}) {
            // After a quarter turn the two colours lie one above the other, after a half turn side
            // by side. Points at all four corners tell these apart, and tell 90 from 270.
            const unsigned char* expected = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
            // Only the stronger of red and blue is compared, so small differences between the
            // tool's colour conversion and the renderer's do not matter.
            bool red = expected[0] > expected[2];
            Rgb seen = drawn.at(x, y);
            EXPECT_EQ(seen[0] > seen[2], red) << "turned " << rotate << " at " << x << "," << y << ": " << text(seen);
        }
    }
}

// Every case starts from the same two colours and must come back to them, so a wrong matrix, range
// or transfer shows as a shift in the drawn colours.
TEST(VideoPicture, AStreamsColoursAreDrawnByItsOwnMatrixRangeAndTransfer) {
    testing_support::TempDir dir;
    // RGB (200, 100, 50) and (40, 180, 220), side by side, converted by the ffmpeg tool as the
    // stream says, losslessly kept, then decoded and drawn.
    const Rgb warm{200, 100, 50}, cool{40, 180, 220};
    // The text stops inside an open quote and after a comma on purpose: each case's conversion
    // goes on with the next filter and closes the quote itself. The planar RGB format leaves the
    // step to YUV to that filter.
    const std::string source =
        "-f lavfi -i color=0xC86432:s=32x32:d=0.2 -f lavfi -i color=0x28B4DC:s=32x32:d=0.2 -filter_complex "
        "\"[0][1]hstack,format=gbrp,";
    struct Case {
        const char* name;
        const char* conversion;  // the rest of the filter and the encoding
        // The difference allowed in each channel, wider for the 10-bit cases and widest for HLG
        // and PQ.
        int levels;
    };
    // In each case the filter converts the samples and the options after it label the stream. The
    // two have to agree, because the decoder can go only by the labels; when adding a case, change
    // both.
    const Case cases[] = {
        {"BT.601, studio range",
         "scale=out_color_matrix=bt601:out_range=tv,format=yuv420p\" -colorspace smpte170m -color_range tv "
         "-c:v libx264 -qp 0",
         3},
        {"BT.709, studio range",
         "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p\" -colorspace bt709 -color_primaries bt709 "
         "-color_trc bt709 -color_range tv -c:v libx264 -qp 0",
         3},
        {"BT.709, full range",
         "scale=out_color_matrix=bt709:out_range=pc,format=yuv420p\" -colorspace bt709 -color_primaries bt709 "
         "-color_trc bt709 -color_range pc -c:v libx264 -qp 0",
         3},
        {"BT.2020, studio range, 10 bits",
         "zscale=tin=bt709:pin=bt709:min=gbr:rin=full:t=bt2020-10:p=bt2020:m=bt2020nc:r=limited,format=yuv420p10le\" -c:v ffv1 "
         "-colorspace bt2020nc -color_primaries bt2020 -color_trc bt2020-10 -color_range tv",
         4},
        {"BT.2020 HLG, 10 bits",
         "zscale=tin=bt709:pin=bt709:min=gbr:rin=full:t=arib-std-b67:p=bt2020:m=bt2020nc:r=limited:npl=203,format=yuv420p10le\" "
         "-c:v ffv1 -colorspace bt2020nc -color_primaries bt2020 -color_trc arib-std-b67 -color_range tv",
         5},
        {"BT.2020 PQ, 10 bits",
         "zscale=tin=bt709:pin=bt709:min=gbr:rin=full:t=smpte2084:p=bt2020:m=bt2020nc:r=limited:npl=203,format=yuv420p10le\" "
         "-c:v ffv1 -colorspace bt2020nc -color_primaries bt2020 -color_trc smpte2084 -color_range tv",
         5},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Matroska holds both the H.264 and the FFV1 streams, so one extension serves all cases,
        // and the index gives each its own file.
        std::string path = testing_support::generatedVideo(dir, "case" + std::to_string(index++) + ".mkv", source + c.conversion);
        ASSERT_FALSE(path.empty()) << c.name;
        std::string why;
        auto decoder = engine::VideoDecoder::open(path, why);
        ASSERT_TRUE(decoder) << c.name << ": " << why;
        engine::VideoDecoder::Picture picture;
        ASSERT_TRUE(firstPicture(*decoder, picture)) << c.name;
        Drawn drawn(*decoder, picture);
        // The seam between the colours is at x = 32. Points 12 and 52 lie well inside either half,
        // where chroma blended across the seam cannot reach them.
        Rgb left = drawn.at(12, 16), right = drawn.at(52, 16);
        EXPECT_TRUE(near(left, warm, c.levels)) << c.name << ": " << text(left);
        EXPECT_TRUE(near(right, cool, c.levels)) << c.name << ": " << text(right);
    }
}

// Nothing is drawn here; the test checks the colour description the decoder settles on when the
// encoding options name none.
TEST(VideoPicture, AnUntaggedStreamIsTakenAsBt709FromHdAndBt601BelowIt) {
    testing_support::TempDir dir;
    struct Case {
        const char* size;
        engine::VideoColour::Matrix matrix;
    };
    // The portrait size shows that the choice does not rest on width alone: 720 x 1280 is narrower
    // than 1280 but still counts as HD.
    for (const Case& c : {Case{"1280x720", engine::VideoColour::Matrix::Bt709}, Case{"720x1280", engine::VideoColour::Matrix::Bt709},
                          Case{"640x360", engine::VideoColour::Matrix::Bt601}}) {
        std::string path = testing_support::generatedVideo(
            dir, std::string("untagged") + c.size + ".mp4",
            std::string("-f lavfi -i color=gray:s=") + c.size + ":d=0.1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
        ASSERT_FALSE(path.empty());
        std::string why;
        auto decoder = engine::VideoDecoder::open(path, why);
        ASSERT_TRUE(decoder) << why;
        EXPECT_EQ(decoder->colour().matrix, c.matrix) << c.size;
        EXPECT_FALSE(decoder->colour().fullRange);
        EXPECT_EQ(decoder->colour().transfer, engine::VideoColour::Transfer::Sdr);
    }
}
