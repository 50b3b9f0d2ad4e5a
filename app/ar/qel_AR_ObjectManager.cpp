/*
 * Turns the tracker name held in DataManager into a live object when the screen starts, then
 * watches its driver each frame until the notice is up. Both steps meet in setUp_, which stays
 * empty when nothing could be instantiated.
 */
#include "app/ar/qel_AR_ObjectManager.h"

#include <nlohmann/json.hpp>

#include "app/ar/pvAugmentedImage.h"
#include "app/core/DataManager.h"
#include "engine/core/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Resources.h"

void qel_AR_ObjectManager::start() {
    engine().log().info(path + DataManager::currentTracker);
    engine::GameObject* setUp = engine().resources().instantiate(path + DataManager::currentTracker, gameObject().scene());
    if (!setUp) engine().log().warning("the camera screen has no tracking set-up: nothing is recognised");
    setUp_ = setUp;
}

void qel_AR_ObjectManager::update() {
    engine::GameObject* notice = noCameraNotice.get();
    // An active notice ends the check, so the trace event goes out once per showing, not every
    // frame.
    if (!notice || notice->activeSelf()) return;
    auto* driver = setUp_ ? setUp_->getComponent<pvAugmentedImage>() : nullptr;
    if (!driver || !driver->cameraMissing()) return;
    notice->setActive(true);
    engine().trace().emit("no_camera", {});
}
