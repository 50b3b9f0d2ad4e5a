// Opening a video file, as the players do, and decoding it for a moment: the decoder reads
// files by path, so each input is written to a file of the run's own first.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/video/VideoDecoder.h"

namespace {
// The run's file, removed when the run ends.
struct InputFile {
    std::string path = (std::filesystem::temp_directory_path() / ("nura-fuzz-video-" + std::to_string(getpid()) + ".mp4")).string();
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::string& inputPath() {
    static const InputFile file;
    return file.path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(inputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string why;
    auto decoder = engine::VideoDecoder::open(inputPath(), why);
    if (!decoder) return 0;
    engine::VideoDecoder::Picture picture;
    std::vector<float> sound(2 * 1024);
    // Long enough for a short file to decode whole; a long one is stopped on the way.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!decoder->finished() && std::chrono::steady_clock::now() < until) {
        decoder->takePicture(1e9, picture);
        decoder->copySound(0, 1024, sound.data());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}
