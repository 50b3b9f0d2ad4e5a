#pragma once

#include "app/viewers/ArRotateControll.h"

// Turns its object about its own vertical axis as one finger drags sideways on the touch
// area: one degree per 2.4 pixels, without limit. Its object is the H rig: its first pose is
// the manager's.
class ArY_Controll : public ArRotateControll {
public:
    ArY_Controll() : ArRotateControll(300, 350) {}
    void Moved(engine::Vec2 touchPosition) override;

protected:
    void start() override;
    bool turnsWithoutUserControll() const override { return false; }
};
