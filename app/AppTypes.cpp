/*
 * Fills one component registry by calling the audio, UI and viewer registrations in turn.
 */
#include "app/AppTypes.h"

#include "app/audio/AudioTypes.h"
#include "app/ui/UiTypes.h"
#include "app/viewers/ViewerTypes.h"

void registerAppTypes(engine::ComponentTypes& types) {
    registerAudioTypes(types);
    registerUiTypes(types);
    registerViewerTypes(types);
}
