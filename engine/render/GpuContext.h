#pragma once

#include <string>

namespace engine {

// A place where GL ES 3 calls can run: a window's context or one without any display. The
// drawing code of this folder is the same on either; only making one differs.
class GpuContext {
public:
    virtual ~GpuContext() = default;
    // Makes this context the current one of the calling thread.
    virtual bool makeCurrent() = 0;
    // What the driver says it is ("OpenGL ES 3.2 Mesa ... llvmpipe"), for the log.
    virtual std::string describe() const = 0;
};

}  // namespace engine
