#pragma once

#include "engine/core/Component.h"

// Stands in for the content loader of the container scene until it exists: the scene
// hides the cover overlay once it is ready, as the loader does when its content is in place.
class ContentStandIn : public engine::Component {
protected:
    void start() override;
};
