/*
 * Keeps the size as a short and a long side and derives width and height from the current
 * orientation, so a turn only swaps the two. The requested orientation, the allowed rotations and
 * the device's position are stored separately. Under AutoRotation, follow() combines them into
 * current_.
 */
#include "engine/headless/SimulatedScreen.h"
#include "engine/platform/Screen.h"

#include <algorithm>

namespace engine {

SimulatedScreen::SimulatedScreen(int width, int height)
    : shortSide_(std::min(width, height)),
      longSide_(std::max(width, height)),
      current_(width > height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait),
      device_(current_) {}

int SimulatedScreen::width() const { return isPortrait(current_) ? shortSide_ : longSide_; }

int SimulatedScreen::height() const { return isPortrait(current_) ? longSide_ : shortSide_; }

void SimulatedScreen::setOrientation(ScreenOrientation orientation) {
    requested_ = orientation;
    // The request is already stored here, so requestedOrientation() reports it even though the
    // screen does not turn.
    if (shapeKept_) return;
    if (orientation != ScreenOrientation::AutoRotation) current_ = orientation;
    else follow();
}

void SimulatedScreen::setAutoRotation(AutoRotationFlags flags) {
    autoRotation_ = flags;
    follow();
}

void SimulatedScreen::setDeviceOrientation(ScreenOrientation orientation) {
    if (orientation == ScreenOrientation::AutoRotation) return;
    device_ = orientation;
    follow();
}

// The orientation stays as it is: a portrait screen resized to 1000 by 500 reports width 500 and
// height 1000.
void SimulatedScreen::resize(int width, int height) {
    shortSide_ = std::min(width, height);
    longSide_ = std::max(width, height);
}

void SimulatedScreen::fitTo(int width, int height) {
    resize(width, height);
    // A square size meets neither condition and keeps the current orientation.
    if (width > height && isPortrait(current_)) current_ = ScreenOrientation::LandscapeLeft;
    if (width < height && !isPortrait(current_)) current_ = ScreenOrientation::Portrait;
    device_ = current_;
}

void SimulatedScreen::follow() {
    if (shapeKept_) return;
    if (requested_ == ScreenOrientation::AutoRotation && autoRotation_.allows(device_)) current_ = device_;
}

}  // namespace engine
