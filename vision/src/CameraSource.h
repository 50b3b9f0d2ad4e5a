#pragma once

#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

namespace vision {

// What a camera shows, as upright BGR pictures of the size asked for.
class CameraSource {
public:
    virtual ~CameraSource() = default;
    // The latest picture at viewWidth x viewHeight; false while there is none yet. The
    // serial changes whenever the picture does.
    virtual bool frame(int viewWidth, int viewHeight, cv::Mat& upright, std::uint64_t& serial) = 0;
    virtual void focus() {}
    virtual std::string describe() const = 0;
};

}  // namespace vision
