#include "app/ui/Wheel_Loop.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

void Wheel_Loop::awake() { currentRT = &gameObject(); }

void Wheel_Loop::start() {
    if (!currentRT) return;
    const engine::Transform& t = currentRT->transform();
    // To (360 + 2 qz) degrees about z, from where it stands (read in [0, 360)), and again
    // from there each time round.
    float target = 360 + 2 * t.localRotation().z;
    float from = std::fmod(t.localEulerAngles().z, 360.0f);
    if (from < 0) from += 360;
    engine().tweens().rotateAroundZ(*currentRT, target - from, wheel_speed).setLoopRestart();
}
