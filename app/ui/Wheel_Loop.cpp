#include "app/ui/Wheel_Loop.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

void Wheel_Loop::awake() { currentRT = &gameObject(); }

void Wheel_Loop::start() {
    if (!currentRT) return;
    float qz = currentRT->transform().localRotation().z;
    engine().tweens().rotateAroundZ(*currentRT, 360 + 2 * qz, wheel_speed).setLoopRestart();
}
