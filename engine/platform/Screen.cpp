/*
 * Answers whether automatic rotation may turn to a given orientation. AutoRotation is a mode
 * rather than a way the screen can stand, so it is answered with false.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Verify.h"

namespace engine {

bool AutoRotationFlags::allows(ScreenOrientation o) const {
    switch (o) {
        case ScreenOrientation::Portrait: return portrait;
        case ScreenOrientation::PortraitUpsideDown: return portraitUpsideDown;
        case ScreenOrientation::LandscapeLeft: return landscapeLeft;
        case ScreenOrientation::LandscapeRight: return landscapeRight;
        case ScreenOrientation::AutoRotation: return false;
    }
    NURA_VERIFY_NOT_REACHED();
}

}  // namespace engine
