/*
 * Shrinks the parent of its object on screens longer than 2:1. The ratio is worked out anew in
 * each update, so a change of screen size is followed.
 */
#include "app/ui/PermissionScale.h"

#include "app/ui/ScreenRatio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void PermissionScale::start() {
    objSceneParent = gameObject().parent();
    screenOrientation = engine().screen().orientation();
}

void PermissionScale::update() {
    if (IsIPhoneX()) SetObjectScaleByScreenRatio();
}

bool PermissionScale::IsIPhoneX() const { return ScreenRatio::of(engine()).tall(); }

float PermissionScale::DeviceScreenAspect() const { return ScreenRatio::of(engine()).longSide; }

float PermissionScale::CaclScaleRatio() {
    const engine::Screen& screen = engine().screen();
    engine().log().info("screen " + std::to_string(screen.width()) + " x " + std::to_string(screen.height()) + ", aspect " +
                        std::to_string(DeviceScreenAspect()) + ", target " + std::to_string(TargetAspect));
    // A 2400 x 1080 screen has an aspect of 2.22, which gives 1.78 / 2.22 = 0.8.
    return TargetAspect / DeviceScreenAspect();
}

void PermissionScale::SetObjectScaleByScreenRatio() {
    float r = CaclScaleRatio();
    engine().log().info("scale ratio " + std::to_string(r));
    // The ratio replaces the parent's scale and is not multiplied into it, so repeating this every
    // frame does not shrink it further.
    if (objSceneParent) objSceneParent->transform().setLocalScale({r, r, r});
}
