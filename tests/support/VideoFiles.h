#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/EngineRig.h"

namespace testing_support {

// A demo page video the build makes: four seconds of 1280 x 720 at 25 pictures a second,
// with its tune.
inline const std::string kDemoClip = std::string(NURA_DEMO_VIDEOS_DIR) + "/qel_033_02_2D_2M.mp4";

// The demo clip cut to a share of its bytes, with `garbage` bytes from its middle overwritten.
inline std::string videoCopy(const TempDir& dir, const std::string& name, double share, std::size_t garbage = 0) {
    std::ifstream in(kDemoClip, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
    for (std::size_t i = 0; i < garbage && bytes.size() / 2 + i < bytes.size(); ++i)
        bytes[bytes.size() / 2 + i] = static_cast<char>(i * 131 + 7);
    std::string path = dir.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace testing_support
