#pragma once

#include "engine/core/Component.h"
#include "engine/physics2d/BoxCollider2D.h"

// Makes its 2D collider the size of its rectangle, centred on it.
class ColliderSetSize : public engine::Component {
public:
    engine::Ref<engine::BoxCollider2D> box2d;

protected:
    void start() override;
};
