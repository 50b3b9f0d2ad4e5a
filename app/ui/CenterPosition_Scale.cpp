/*
 * Turns the screen's short-over-long ratio into one factor of at most 1 and sets it as a uniform
 * local scale. Scales are replaced, not multiplied, so repeated calls give the same result.
 */
#include "app/ui/CenterPosition_Scale.h"

#include <cmath>

#include "app/ui/ScreenRatio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void CenterPosition_Scale::awake() {
    objSceneParent = gameObject().parent();
    screenOrientation = engine().screen().orientation();
    engine().log().info("orientation " + std::to_string(static_cast<int>(screenOrientation)));
}

float CenterPosition_Scale::DeviceScreenAspect() const { return ScreenRatio::of(engine()).shortSide; }

float CenterPosition_Scale::CaclScaleRatio() const {
    // The short side over the long one against 9/16, whichever way the screen is turned.
    float x = DeviceScreenAspect() / TargetAspect;
    // Inverting a ratio above 1 treats both directions alike: 4:3 gives 1.333 and returns 0.75,
    // 2:1 gives 0.889 and returns that.
    return x < 1 ? x : 1 / x;
}

void CenterPosition_Scale::SetObjectScaleByScreenRatio() {
    ScreenRatio ratio = ScreenRatio::of(engine());
    if (!ratio.known) return;
    float r = CaclScaleRatio();
    if (objScaleUp && !ratio.portrait) {
        // As r is at most 1, c comes out equal to r.
        float c = 1 - std::fabs(1 - r);
        objScaleUp->transform().setLocalScale({c, c, c});
    }
    if (objSceneParent) objSceneParent->transform().setLocalScale({r, r, r});
}
