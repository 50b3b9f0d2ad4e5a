#pragma once

#include <cstdint>

#include "engine/core/Forward.h"

namespace engine {

// How many frames ran and how many were drawn, said in the trace once a second of the
// engine's time as a `frames` event, with the process's resident memory; a trace that is
// not written to a file gets none.
class FrameCount {
public:
    explicit FrameCount(Trace& trace) : trace_(trace) {}
    void frameDrawn() { ++drawn_; }
    // At the end of each frame, with the frame's time.
    void frameRan(double time);
    // The process's resident memory in kilobytes; 0 when it cannot be read.
    static long residentKilobytes();

private:
    Trace& trace_;
    double secondStart_ = 0;
    std::uint64_t ran_ = 0;
    std::uint64_t drawn_ = 0;
};

}  // namespace engine
