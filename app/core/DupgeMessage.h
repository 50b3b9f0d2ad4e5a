#pragma once

#include <functional>

#include "engine/core/Component.h"

// A touch on a cover overlay: on a device it asks the user to wait for the download. Given
// a way to end what runs, the message offers it as a second button, "취소".
class DupgeMessage : public engine::Component {
public:
    engine::Ref<engine::GameObject> dupge;

    void DupgeMsg(std::function<void()> cancel = nullptr);
};
