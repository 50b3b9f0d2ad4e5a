/*
 * Hides the cover overlay through the current DataManager, only when the active scene is its
 * projectFolder + "_Contaner".
 */
#include "app/content/ContentStandIn.h"

#include "app/core/DataManager.h"
#include "engine/core/Engine.h"

void ContentStandIn::start() {
    DataManager* manager = DataManager::current.get();
    if (manager && engine().scenes().activeSceneName() == manager->projectFolder + "_Contaner")
        manager->SetDupgePopupVisible(false);
}
