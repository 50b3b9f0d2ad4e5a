/*
 * Checks the permissions every frame and shows the notice while one is both ungranted and denied
 * for good, so a later grant hides it again.
 */
#include "app/core/PermissionNotice.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Permissions.h"

void PermissionNotice::start() {
    if (notice) notice->setActive(false);
}

void PermissionNotice::update() {
    if (!notice) return;
    auto& asked = engine().permissions();
    bool refused = std::any_of(permissions.begin(), permissions.end(),
                               [&](const std::string& p) { return !asked.isGranted(p) && asked.isDeniedForGood(p); });
    if (notice->activeSelf() != refused) notice->setActive(refused);
}
