/*
 * Clicks sound through the DataManager when one exists; quitting works without it, while
 * dismissing then does nothing.
 */
#include "app/core/BackPopup_Controll.h"

#include "app/core/DataManager.h"
#include "engine/core/Engine.h"

void BackPopup_Controll::YesBtnFn() {
    if (DataManager::current) DataManager::current->BtnSnd();
    engine().quit();
}

void BackPopup_Controll::NoBtnFn() {
    if (!DataManager::current) return;
    DataManager::current->BtnSnd();
    DataManager::current->SetBackPopupVisible(false);
}
