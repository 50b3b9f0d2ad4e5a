#pragma once

#include "engine/core/Component.h"

// A touch on a cover overlay: on a device it asks the user to wait for the download.
class DupgeMessage : public engine::Component {
public:
    engine::Ref<engine::GameObject> dupge;

    void DupgeMsg();
};
