/*
 * Renders the picture again only when the requested size differs from the one held, and raises the
 * serial then, so an unchanged serial means unchanged pixels.
 */
#include "vision/src/StillSource.h"

namespace vision {

StillSource::StillSource(Render render, std::string description) : render_(std::move(render)), description_(std::move(description)) {}

bool StillSource::frame(int viewWidth, int viewHeight, cv::Mat& upright, std::uint64_t& serial) {
    if (made_.cols != viewWidth || made_.rows != viewHeight) {
        made_ = render_(viewWidth, viewHeight);
        ++serial_;
    }
    upright = made_;
    serial = serial_;
    return true;
}

}  // namespace vision
