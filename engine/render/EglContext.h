#pragma once

#include <memory>
#include <string>

#include "engine/render/GpuContext.h"

namespace engine {

// A GL ES 3 context without any display or window: EGL on Mesa's surfaceless platform, so
// headless runs, tests and CI draw real pixels on the CPU rasteriser, with no X server and
// no GPU. Drawing goes into a Framebuffer of the caller's.
class EglContext : public GpuContext {
public:
    // Null, with the reason, when no such context can be had.
    [[nodiscard]] static std::unique_ptr<EglContext> create(std::string& error);
    ~EglContext() override;
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent() override;
    std::string describe() const override;

private:
    EglContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace engine
