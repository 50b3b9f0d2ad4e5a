#pragma once

#include <cstdint>

namespace engine {

// What the camera service is asked for.
struct pvVideoCaptureOptions {
    std::int32_t m_resolutionMode = 1;
    std::int32_t m_frontal = 0;
    std::int32_t m_focusMode = 2;
    std::int32_t m_exposureMode = -1;
    std::int32_t m_whileBalanceMode = -1;
};

}  // namespace engine
