#pragma once

#include "engine/platform/Screen.h"

namespace engine {

// A screen without a display: a size, and a device that can be turned. A fixed orientation
// turns the screen to it; AutoRotation follows the device within the allowed orientations.
class SimulatedScreen : public Screen {
public:
    // The size as the screen shows it now; wider than tall starts in landscape.
    SimulatedScreen(int width, int height);

    int width() const override;
    int height() const override;
    ScreenOrientation orientation() const override { return current_; }
    ScreenOrientation requestedOrientation() const override { return requested_; }
    void setOrientation(ScreenOrientation orientation) override;
    AutoRotationFlags autoRotation() const override { return autoRotation_; }
    void setAutoRotation(AutoRotationFlags flags) override;
    int sleepTimeout() const override { return sleepTimeout_; }
    void setSleepTimeout(int timeout) override { sleepTimeout_ = timeout; }

    // The user turns the device.
    void setDeviceOrientation(ScreenOrientation orientation);
    ScreenOrientation deviceOrientation() const { return device_; }
    // The display changes size (a window resized); the long and short sides follow it.
    void resize(int width, int height);
    // The screen becomes exactly this size, turned to its shape: a desktop window is the
    // screen, whatever the app asked for.
    void fitTo(int width, int height);
    // A desktop window cannot be turned: from now on an orientation the app asks for is
    // remembered, and the screen keeps the shape of the window it fits.
    void keepShape() { shapeKept_ = true; }

private:
    void follow();

    int shortSide_;
    int longSide_;
    ScreenOrientation current_;
    ScreenOrientation device_;
    ScreenOrientation requested_ = ScreenOrientation::AutoRotation;
    AutoRotationFlags autoRotation_;
    int sleepTimeout_ = SleepTimeout::SystemSetting;
    bool shapeKept_ = false;
};

}  // namespace engine
