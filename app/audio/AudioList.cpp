/*
 * Builds a name index from the clip vector on waking; clips added to the vector afterwards are not
 * found by name.
 */
#include "app/audio/AudioList.h"

void AudioList::awake() {
    // Of two clips with the same name, the later one wins.
    for (const auto& clip : audioClip)
        if (clip) audioiItems[clip->name()] = clip;
}

engine::AudioClipPtr AudioList::GetAudioClip(const std::string& audioName) const {
    auto it = audioiItems.find(audioName);
    return it == audioiItems.end() ? nullptr : it->second;
}
