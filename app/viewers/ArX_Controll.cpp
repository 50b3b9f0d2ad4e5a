/*
 * Adds each drag step to two stored angles and writes both to the object, with no roll.
 */
#include "app/viewers/ArX_Controll.h"

#include <algorithm>

void ArX_Controll::start() {
    ArRotateControll::start();
    engine::Vec3 euler = transform().localEulerAngles();
    rotationX = -euler.y;
    rotationY = euler.x;
}

void ArX_Controll::Moved(engine::Vec2 touchPosition) {
    if (!isDown) return;
    RayCastFn(
        [this](engine::Vec2 p) {
            com_position = p;
            // A drag of 50 pixels to the right adds -10 here; the sign is turned when the angle is
            // written, so the object turns +10 degrees about y.
            rotationX += (position.x - p.x) / sensitivityX;
            rotationY += (position.y - p.y) / sensitivityY;
            rotationY = std::clamp(rotationY, minClamp, maxClamp);
            transform().setLocalEulerAngles({rotationY, -rotationX, 0});
            position = com_position;
        },
        touchPosition);
}
