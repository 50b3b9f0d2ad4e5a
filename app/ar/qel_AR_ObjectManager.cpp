#include "app/ar/qel_AR_ObjectManager.h"

#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Resources.h"

void qel_AR_ObjectManager::start() {
    engine().log().info(path + DataManager::currentTracker);
    if (!engine().resources().instantiate(path + DataManager::currentTracker, gameObject().scene()))
        engine().log().warning("the camera screen has no tracking set-up: nothing is recognised");
}
