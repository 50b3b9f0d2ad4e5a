#pragma once

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

inline bool isPortrait(ScreenOrientation o) { return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown; }

// Which orientations an automatic screen may turn to.
struct AutoRotationFlags {
    bool portrait = true;
    bool portraitUpsideDown = true;
    bool landscapeLeft = true;
    bool landscapeRight = true;

    bool allows(ScreenOrientation o) const;
};

namespace SleepTimeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

// The screen the app draws on: its size in pixels, its orientation and its sleep time-out.
class Screen {
public:
    virtual ~Screen() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // The orientation shown now; never AutoRotation.
    virtual ScreenOrientation orientation() const = 0;
    // What the app asked for: a fixed orientation, or AutoRotation to follow the device.
    virtual ScreenOrientation requestedOrientation() const = 0;
    virtual void setOrientation(ScreenOrientation orientation) = 0;
    virtual AutoRotationFlags autoRotation() const = 0;
    virtual void setAutoRotation(AutoRotationFlags flags) = 0;
    // Seconds of no input before the screen dims, or one of SleepTimeout's values.
    virtual int sleepTimeout() const = 0;
    virtual void setSleepTimeout(int timeout) = 0;
};

}  // namespace engine
