#include "engine/platform/Screen.h"

namespace engine {

bool AutoRotationFlags::allows(ScreenOrientation o) const {
    switch (o) {
        case ScreenOrientation::Portrait: return portrait;
        case ScreenOrientation::PortraitUpsideDown: return portraitUpsideDown;
        case ScreenOrientation::LandscapeLeft: return landscapeLeft;
        case ScreenOrientation::LandscapeRight: return landscapeRight;
        case ScreenOrientation::AutoRotation: return false;
    }
    return false;
}

}  // namespace engine
