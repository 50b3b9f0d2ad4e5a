#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

// The clips of a screen by name, on the object tagged "AudioList".
class AudioList : public engine::Component {
public:
    std::vector<engine::AudioClipPtr> audioClip;
    std::map<std::string, engine::AudioClipPtr> audioiItems;

    // The clip entered under that name, or null.
    engine::AudioClipPtr GetAudioClip(const std::string& audioName) const;
    int GetLenth() const { return static_cast<int>(audioClip.size()); }

protected:
    void awake() override;
};
