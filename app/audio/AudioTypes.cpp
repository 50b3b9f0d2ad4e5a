/*
 * Registers AudioList with its clip vector only; the name index is rebuilt from that in awake.
 */
#include "app/audio/AudioTypes.h"

#include "app/audio/AudioList.h"
#include "engine/core/ComponentTypes.h"

void registerAudioTypes(engine::ComponentTypes& types) { types.add<AudioList>("AudioList").field("audioClip", &AudioList::audioClip); }
