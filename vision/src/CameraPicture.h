#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace vision {

// A picture file shown as the camera (PNG or JPEG), read from its header first: one larger
// than a camera's picture is shrunk while it is decoded, a few rows at a time, so that it
// never takes the memory of its full size; one too large even for that (inflating it alone
// would take many seconds) is refused with the reason.
class CameraPicture {
public:
    // The longest side of the picture shown: well above the camera's frame, which is fitted
    // from it.
    static constexpr int kLargestSide = 4096;
    // Pixels of a picture file at most: the largest photos cameras take are about 200
    // million.
    static constexpr long long kLargestFilePixels = 16384LL * 16384;

    // The picture as BGR, shrunk to kLargestSide; empty, with the reason, when it cannot be.
    [[nodiscard]] static cv::Mat read(const std::string& path, std::string& why);
    // Whether the file is a picture that read() takes, from its header alone.
    [[nodiscard]] static bool check(const std::string& path, std::string& why);
};

}  // namespace vision
