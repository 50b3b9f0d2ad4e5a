#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// Says on the start screen why the app waits: shown while any of its permissions is
// missing and was refused for good, so a parent is never left on a screen without a word.
class PermissionNotice : public engine::Component {
public:
    engine::Ref<engine::GameObject> notice;
    std::vector<std::string> permissions;

protected:
    void start() override;
    void update() override;
};
