/*
 * Decodes a PNG or JPEG file into a BGR matrix, shrinking one whose longer side passes
 * kLargestSide. readFile picks the decoder by the file's first bytes; the decoder reads the
 * header, checks the size and, unless only the header is wanted, feeds decoded rows to a
 * RowShrinker, save for interlaced PNGs, which go straight into the result. A failure comes back
 * as an empty matrix with a reason in `why`. A header-only success is an empty matrix too, so
 * there only an empty `why` tells the two apart.
 */
#include "vision/src/CameraPicture.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace vision {

namespace {

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

// The factor by which a picture is shrunk so that its longer side fits.
int shrinkFactor(long long width, long long height, long long side) {
    // Rounded up, so that the result never exceeds the side: with a side of 4096, 4096 gives 1 and
    // 5000 gives 9095 / 4096 = 2.
    long long longer = std::max(width, height);
    return static_cast<int>((longer + side - 1) / side);
}

bool sizeFits(long long width, long long height, std::string& why) {
    if (width > 0 && height > 0 && width * height <= CameraPicture::kLargestFilePixels) return true;
    why = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + ", more than the " +
          std::to_string(CameraPicture::kLargestFilePixels) + " pixels a camera picture may have";
    return false;
}

// Shrinks rows of BGR pixels as they come by a whole factor, each pixel of the result the
// mean of a square of factor x factor (fewer at the right and bottom edges).
class RowShrinker {
public:
    // Sizes are rounded up, so a partial box at an edge still gets its pixel: 10 wide by a factor
    // of 4 gives 3.
    RowShrinker(int width, int height, int factor)
        : width_(width),
          height_(height),
          factor_(factor),
          sums_(static_cast<std::size_t>((width + factor - 1) / factor) * 3),
          out_((height + factor - 1) / factor, (width + factor - 1) / factor, CV_8UC3) {}

    // Adds one row into the running sums, one B, G, R triple per box. The inner loop moves x on,
    // so the outer one steps a box at a time.
    void add(const std::uint8_t* row) {
        std::uint32_t* sum = sums_.data();
        for (int x = 0; x < width_; sum += 3)
            for (int end = std::min(x + factor_, width_); x < end; ++x, row += 3) {
                sum[0] += row[0];
                sum[1] += row[1];
                sum[2] += row[2];
            }
        ++rows_;
        // The last row closes its box even when fewer than factor_ rows have gone into it.
        if (rows_ % factor_ == 0 || rows_ == height_) emit();
    }
    // Call once, after all height_ rows: the matrix is moved out, and rows not yet emitted hold no
    // defined pixels.
    cv::Mat take() { return std::move(out_); }

private:
    void emit() {
        // With a height of 10 and a factor of 4, the call at row 10 finds 9 % 4 + 1 = 2 rows in
        // the box and writes output row 9 / 4 = 2.
        int boxRows = (rows_ - 1) % factor_ + 1;
        auto* out = out_.ptr<std::uint8_t>((rows_ - 1) / factor_);
        for (int ox = 0; ox < out_.cols; ++ox) {
            int boxCols = std::min(factor_, width_ - ox * factor_);
            auto count = static_cast<std::uint32_t>(boxRows * boxCols);
            for (int c = 0; c < 3; ++c) {
                auto& sum = sums_[static_cast<std::size_t>(ox * 3 + c)];
                // Adding half the count rounds to nearest: a sum of 11 over 4 pixels gives 13 / 4
                // = 3, where plain division would give 2.
                out[ox * 3 + c] = static_cast<std::uint8_t>((sum + count / 2) / count);
                sum = 0;
            }
        }
    }

    int width_, height_, factor_;
    int rows_ = 0;
    std::vector<std::uint32_t> sums_;
    cv::Mat out_;
};

// --- PNG, through libpng a row at a time. Its errors jump back to where the jump was set:
// each step runs in a frame of its own that holds nothing to be destroyed, everything it
// uses being made before, outside the jump. ---

struct PngRead {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Also runs after a half-made start, so info is passed only if it was created.
    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// False when libpng failed on the way.
template <class Step>
bool underPngJump(png_structp png, const Step& step) {
    // Zero on the first pass, non-zero when libpng jumps back. The target dies with this frame, so
    // libpng calls that can fail belong inside a step.
    if (setjmp(png_jmpbuf(png))) return false;
    step();
    return true;
}

cv::Mat readPng(std::FILE* file, bool headerOnly, std::string& why) {
    PngRead read;
    if (!read.png || !read.info) {
        why = "the picture cannot be read";
        return {};
    }
    png_uint_32 width = 0, height = 0;
    bool interlaced = false;
    bool fine = underPngJump(read.png, [&] {
        png_init_io(read.png, file);
        png_read_info(read.png, read.info);
        width = png_get_image_width(read.png, read.info);
        height = png_get_image_height(read.png, read.info);
        interlaced = png_get_interlace_type(read.png, read.info) != PNG_INTERLACE_NONE;
    });
    if (!fine) {
        why = "the picture is damaged";
        return {};
    }
    // A header-only call ends here with `why` untouched, which check() takes as a yes.
    if (!sizeFits(width, height, why) || headerOnly) return {};
    int factor = shrinkFactor(width, height, CameraPicture::kLargestSide);
    if (interlaced && factor > 1) {
        // Its rows come in several passes over the whole picture, which would be held whole.
        why = "an interlaced picture larger than " + std::to_string(CameraPicture::kLargestSide) + " a side";
        return {};
    }
    std::size_t rowBytes = 0;
    fine = underPngJump(read.png, [&] {
        png_set_expand(read.png);
        png_set_strip_16(read.png);
        png_set_gray_to_rgb(read.png);
        png_set_strip_alpha(read.png);
        png_set_bgr(read.png);
        if (interlaced) png_set_interlace_handling(read.png);
        // Must follow the conversions above: only then does the row size count the converted
        // pixels.
        png_read_update_info(read.png, read.info);
        rowBytes = png_get_rowbytes(read.png, read.info);
    });
    // The row buffers and RowShrinker count on exactly three bytes a pixel; longer rows would be
    // written past their end.
    if (fine && rowBytes != static_cast<std::size_t>(width) * 3) {
        why = "the picture's pixels are of a kind that cannot be shown";
        return {};
    }
    // Fits an int: the product of the sides is at most 16384 x 16384 = 2^28, so neither side can
    // be more.
    auto w = static_cast<int>(width), h = static_cast<int>(height);
    cv::Mat whole;
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> row;
    std::optional<RowShrinker> shrink;
    if (interlaced) {
        whole.create(h, w, CV_8UC3);
        for (int y = 0; y < h; ++y) rows.push_back(whole.ptr<png_byte>(y));
    } else {
        row.resize(rowBytes);
        shrink.emplace(w, h, factor);
    }
    // A failure while setting up the conversions skips the decoding and is reported below.
    fine = fine && underPngJump(read.png, [&] {
               if (interlaced) return png_read_image(read.png, rows.data());
               for (int y = 0; y < h; ++y) {
                   png_read_row(read.png, row.data(), nullptr);
                   shrink->add(row.data());
               }
           });
    if (!fine) {
        why = "the picture is damaged";
        return {};
    }
    // An interlaced picture needs no shrinking here, since a factor above 1 was refused earlier.
    return interlaced ? whole : shrink->take();
}

// --- JPEG, through libjpeg: its own scaling first (1/2, 1/4, 1/8 as it decodes), then the
// same shrinking of rows; its errors jump back as libpng's do. ---

struct JpegRead {
    jpeg_decompress_struct info{};
    struct Errors {
        // Must stay the first member: jpegFailed turns a pointer to it back into the whole Errors.
        jpeg_error_mgr manager{};
        std::jmp_buf back;
    } errors;
    bool made = false;
    ~JpegRead() {
        if (made) jpeg_destroy_decompress(&info);
    }
};

// Replaces libjpeg's own handler, which would end the process. It must not return, as libjpeg does
// not expect to go on after an error.
void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegRead::Errors*>(info->err)->back, 1); }

template <class Step>
bool underJpegJump(JpegRead& read, const Step& step) {
    if (setjmp(read.errors.back)) return false;
    step();
    return true;
}

cv::Mat readJpeg(std::FILE* file, bool headerOnly, std::string& why) {
    JpegRead read;
    // Set before the decompressor is created, since creating it can already fail; error_exit comes
    // after, because jpeg_std_error fills in the default one.
    read.info.err = jpeg_std_error(&read.errors.manager);
    read.errors.manager.error_exit = jpegFailed;
    bool fine = underJpegJump(read, [&] {
        jpeg_create_decompress(&read.info);
        read.made = true;
        jpeg_stdio_src(&read.info, file);
        jpeg_read_header(&read.info, TRUE);
    });
    if (!fine) {
        why = "the picture is damaged";
        return {};
    }
    long long width = read.info.image_width, height = read.info.image_height;
    if (!sizeFits(width, height, why) || headerOnly) return {};
    unsigned denominator = 1;
    // Stops at the first scale that fits, or at 1/8. A 6000x4000 picture stops at 1/2 and decodes
    // to 3000x2000; one of 40000x5000 reaches 1/8, is still 5000 wide, and RowShrinker halves it
    // to 2500x313.
    while (denominator < 8 && shrinkFactor(width, height, CameraPicture::kLargestSide * static_cast<long long>(denominator)) > 1)
        denominator *= 2;
    read.info.scale_num = 1;
    read.info.scale_denom = denominator;
    read.info.out_color_space = JCS_EXT_BGR;
    fine = underJpegJump(read, [&] { jpeg_start_decompress(&read.info); });
    if (!fine) {
        why = "the picture is damaged";
        return {};
    }
    // The scaled size is known only once decompression has started, so the buffers are made
    // between the two jumps.
    auto outWidth = static_cast<int>(read.info.output_width), outHeight = static_cast<int>(read.info.output_height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(outWidth) * 3);
    RowShrinker shrink(outWidth, outHeight, shrinkFactor(outWidth, outHeight, CameraPicture::kLargestSide));
    fine = underJpegJump(read, [&] {
        // jpeg_read_scanlines moves output_scanline on, which ends the loop.
        while (read.info.output_scanline < read.info.output_height) {
            JSAMPROW rows[] = {row.data()};
            jpeg_read_scanlines(&read.info, rows, 1);
            shrink.add(row.data());
        }
        jpeg_finish_decompress(&read.info);
    });
    if (!fine) {
        why = "the picture is damaged";
        return {};
    }
    return shrink.take();
}

cv::Mat readFile(const std::string& path, bool headerOnly, std::string& why) {
    File file(std::fopen(path.c_str(), "rb"));
    unsigned char start[8] = {};
    if (!file || std::fread(start, 1, sizeof start, file.get()) != sizeof start) {
        why = "the picture " + path + " cannot be read";
        return {};
    }
    // The decoders expect the signature too, so they start again from the first byte.
    std::rewind(file.get());
    std::string problem;
    cv::Mat picture;
    if (png_sig_cmp(start, 0, sizeof start) == 0) picture = readPng(file.get(), headerOnly, problem);
    else if (start[0] == 0xff && start[1] == 0xd8) picture = readJpeg(file.get(), headerOnly, problem);
    else problem = "not a PNG or JPEG picture";
    if (!problem.empty()) why = "the picture " + path + " cannot be shown: " + problem;
    return picture;
}

}  // namespace

cv::Mat CameraPicture::read(const std::string& path, std::string& why) {
    cv::Mat picture = readFile(path, false, why);
    // Gives a reason for any empty picture that came without one.
    if (picture.empty() && why.empty()) why = "the picture " + path + " cannot be read";
    return picture;
}

// `why` must come in empty: the answer is read from it alone, and success does not clear it.
bool CameraPicture::check(const std::string& path, std::string& why) {
    readFile(path, true, why);
    return why.empty();
}

}  // namespace vision
