#pragma once

#include "engine/Component.h"

// Stand-in for the start scene until the app's own exists: keeps itself across loads,
// loads the demo scene in the background and reports how long the app has run.
class StandInLoader : public engine::Component {
protected:
    void awake() override;
    void start() override;

private:
    engine::Task loadDemo();
    engine::Task reportUptime();
};
