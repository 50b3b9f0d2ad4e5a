/*
 * Shows or hides btnAnim; without one, both calls do nothing.
 */
#include "app/ui/BtnTweenCon.h"

#include "engine/core/GameObject.h"

void BtnTweenCon::WadlePlay() {
    if (btnAnim) btnAnim->setActive(true);
}

void BtnTweenCon::WadleStop() {
    if (btnAnim) btnAnim->setActive(false);
}
