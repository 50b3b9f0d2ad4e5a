/*
 * Turns the object about its own y axis step by step, and hands its first pose to the manager at
 * the start.
 */
#include "app/viewers/ArY_Controll.h"

#include "app/viewers/Ar_Manager.h"

void ArY_Controll::start() {
    ArRotateControll::start();
    if (!arManager) return;
    arManager->First_position_H(first_position);
    arManager->First_rotation_H(first_rotation);
    arManager->init_H = true;
}

void ArY_Controll::Moved(engine::Vec2 touchPosition) {
    if (!isDown) return;
    RayCastFn(
        [this](engine::Vec2 p) {
            com_position = p;
            // With ySpeed at 120 the divisor is 2.4, so 24 pixels to the right give +10 degrees.
            float degrees = -(position.x - p.x) / (ySpeed * 0.02f);
            transform().setLocalRotation(transform().localRotation() * engine::Quat::angleAxis(degrees, {0, 1, 0}));
            position = com_position;
        },
        touchPosition);
}
