#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/EngineRig.h"

namespace testing_support {

// A demo page video the build makes: four seconds of 1280 x 720 at 25 pictures a second,
// with its tune.
inline const std::string kDemoClip = std::string(NURA_DEMO_VIDEOS_DIR) + "/qel_033_02_2D_2M.mp4";

// The demo clip with its index moved to the front of the file (as a phone or an editor
// that streams writes it), made once in `dir` by the ffmpeg tool; the demo clip itself keeps
// its index at the end, so that a cut copy of it does not even open.
inline std::string indexFirstClip(const TempDir& dir) {
    std::string path = dir.path() + "/index-first.mp4";
    if (std::filesystem::exists(path)) return path;
    std::string command = "ffmpeg -v error -y -i '" + kDemoClip + "' -c copy -movflags +faststart '" + path + "'";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// The index-first demo clip cut to a share of its bytes, with `garbage` bytes from its
// middle overwritten: it opens, and its pictures stop at the cut.
inline std::string videoCopy(const TempDir& dir, const std::string& name, double share, std::size_t garbage = 0) {
    std::ifstream in(indexFirstClip(dir), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
    for (std::size_t i = 0; i < garbage && bytes.size() / 2 + i < bytes.size(); ++i)
        bytes[bytes.size() / 2 + i] = static_cast<char>(i * 131 + 7);
    std::string path = dir.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A video made for a test by the ffmpeg tool from its arguments (lavfi sources and codecs),
// into the folder under a name; empty when the tool fails.
inline std::string generatedVideo(const TempDir& dir, const std::string& name, const std::string& arguments) {
    std::string path = dir.path() + "/" + name;
    std::string command = "ffmpeg -v error -nostdin -y " + arguments + " '" + path + "'";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// A copy of a video whose stream says, in its display matrix, to turn it by the degrees the
// ffmpeg tool's "rotate" takes (as a phone's portrait video says it); empty when the tool fails.
inline std::string turnedVideo(const TempDir& dir, const std::string& from, const std::string& name, int rotate) {
    std::string path = dir.path() + "/" + name;
    std::string command =
        "ffmpeg -v error -nostdin -y -i '" + from + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(rotate) + " '" + path + "'";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// Frames of a sixtieth of a second with a moment of real time after each, for a decoder's
// thread; and such frames until a condition holds, with a watchdog of `most` of them.
inline void framesWithPauses(EngineRig& rig, int frames, std::chrono::microseconds pause) {
    for (int i = 0; i < frames; ++i) {
        rig.frames(1);
        std::this_thread::sleep_for(pause);
    }
}
template <class Condition>
bool framesWithPausesUntil(EngineRig& rig, Condition done, int most, std::chrono::microseconds pause) {
    for (int i = 0; i < most && !done(); ++i) framesWithPauses(rig, 1, pause);
    return done();
}

}  // namespace testing_support
