#include "engine/core/FrameCount.h"

#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace engine {

void FrameCount::frameRan(double time) {
    ++ran_;
    if (time < secondStart_ + 1.0) return;
    if (trace_.isOpen()) trace_.emit("frames", {{"ran", ran_}, {"drawn", drawn_}, {"rss_kb", residentKilobytes()}});
    ran_ = 0;
    drawn_ = 0;
    // A second with no frame in it (the app rested) is not said.
    secondStart_ = time < secondStart_ + 2.0 ? secondStart_ + 1.0 : time;
}

long FrameCount::residentKilobytes() {
    // The second number of statm is the resident size in pages.
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace engine
