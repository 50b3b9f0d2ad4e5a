#include "app/viewers/AnimationEvents.h"

#include "app/viewers/BookTemplate_Manager.h"

void AnimationEvents::awake() { objMgr = BookTemplate_Manager::find(engine()); }

void AnimationEvents::ActivateEff() {
    if (objMgr) objMgr->AnimationForEff();
}
