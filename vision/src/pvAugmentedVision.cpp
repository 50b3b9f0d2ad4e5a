// The library's C interface over one tracker for the process.
#include "vision/pvAugmentedVision.h"

#include <cstddef>
#include <memory>
#include <string>

#include "vision/src/PageTracker.h"

// Callers of a C interface may lay these structs out themselves, so a moved field must stop the
// build rather than shift data at run time.
static_assert(sizeof(pvImage) == 32);
static_assert(offsetof(pvImage, m_width) == 0 && offsetof(pvImage, m_height) == 4 && offsetof(pvImage, m_imageData) == 8 &&
              offsetof(pvImage, m_iWStep) == 16 && offsetof(pvImage, m_colorType) == 20 && offsetof(pvImage, m_type) == 24 &&
              offsetof(pvImage, m_flippedHorizontaly) == 28);
static_assert(sizeof(pvMarkerInfo) == 44);
static_assert(offsetof(pvMarkerInfo, markerID) == 0 && offsetof(pvMarkerInfo, position) == 4 && offsetof(pvMarkerInfo, euler) == 16 &&
              offsetof(pvMarkerInfo, rotation) == 28);

namespace {
// Null until an initialize succeeds, so each entry point that uses the tracker tests it first.
// Nothing here locks it: calls must not overlap.
std::unique_ptr<vision::PageTracker>& tracker() {
    static std::unique_ptr<vision::PageTracker> instance;
    return instance;
}
}  // namespace

extern "C" {

// Success replaces the old tracker along with its targets, which must be added again. Failure
// drops the old one too, so later calls return 0.
int32_t pvNaturalImageInitialize(int32_t captureWidth, int32_t captureHeight, int32_t processingWidth, int32_t processingHeight,
                                 float fieldOfView) {
    auto fresh = std::make_unique<vision::PageTracker>();
    if (!fresh->initialize(captureWidth, captureHeight, processingWidth, processingHeight, fieldOfView)) {
        tracker().reset();
        return 0;
    }
    tracker() = std::move(fresh);
    return 1;
}

int32_t pvNaturalImageAddTarget(const unsigned char* classifier, int32_t length, float realWidth) {
    std::string why;
    if (!tracker() || !classifier || length <= 0) return 0;
    return tracker()->addTarget(classifier, static_cast<std::size_t>(length), realWidth, why) ? 1 : 0;
}

// A negative filter strength counts as 0. The result says whether the frame was taken; how many
// pages were found comes from pvNaturalImageGetNumber.
int32_t pvNaturalImageTrack(pvImage* image, int32_t filterStrength) {
    std::string why;
    if (!tracker() || !image) return 0;
    return tracker()->track(*image, filterStrength < 0 ? 0 : filterStrength, why) ? 1 : 0;
}

int32_t pvNaturalImageGetNumber(void) { return tracker() ? static_cast<int32_t>(tracker()->findings().size()) : 0; }

// An index outside 0 to count - 1 leaves `info` as it was, with no sign to the caller.
void pvNaturalImageGetInfo(int32_t index, pvMarkerInfo* info) {
    if (!tracker() || !info || index < 0 || static_cast<std::size_t>(index) >= tracker()->findings().size()) return;
    *info = tracker()->findings()[static_cast<std::size_t>(index)];
}

// Releasing twice does no harm, and tracking needs a new initialize afterwards.
void pvNaturalImageRelease(void) { tracker().reset(); }

}  // extern "C"
