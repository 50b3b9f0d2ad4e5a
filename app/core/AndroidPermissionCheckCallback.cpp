/*
 * Passes each answer to its stored action, tested first because calling an empty std::function
 * throws.
 */
#include "app/core/AndroidPermissionCheckCallback.h"

void AndroidPermissionCheckCallback::onPermissionGranted(const std::string& permission) {
    if (OnPermissionGrantedAction) OnPermissionGrantedAction(permission);
}

void AndroidPermissionCheckCallback::onPermissionDenied(const std::string& permission) {
    if (OnPermissionDeniedAction) OnPermissionDeniedAction(permission);
}

void AndroidPermissionCheckCallback::onPermissionDeniedAndDontAskAgain(const std::string& permission) {
    // With neither denial action set, this ends silently in onPermissionDenied's own test.
    if (OnPermissionDeniedAndDontAskAgainAction) OnPermissionDeniedAndDontAskAgainAction(permission);
    else onPermissionDenied(permission);
}
