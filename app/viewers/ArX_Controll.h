#pragma once

#include "app/viewers/ArRotateControll.h"

// Turns its object about two axes as one finger drags on the touch area: one degree per five
// pixels, the tilt kept between -35 and 55 degrees. It turns also while the user may not zoom.
class ArX_Controll : public ArRotateControll {
public:
    float rotationX = 0;
    float sensitivityX = 5;
    float rotationY = 0;
    float sensitivityY = 5;

    ArX_Controll() : ArRotateControll(-35, 55) {}
    void Moved(engine::Vec2 touchPosition) override;

protected:
    void start() override;
    bool turnsWithoutUserControll() const override { return true; }
};
