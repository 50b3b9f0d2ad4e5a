#pragma once

#include <memory>
#include <vector>

class Sound;

// What a sound asks of the registry that plays it (the screen's AudioManager): to be
// registered again, and the other sounds it may pause. A sound holds it weakly, through
// its life token, so that a registry that is gone reads as empty.
class SoundRegistry {
public:
    virtual void RegisterSound(const std::shared_ptr<Sound>& sound) = 0;
    virtual const std::vector<std::shared_ptr<Sound>>& registeredSounds() const = 0;
    virtual std::weak_ptr<void> lifeToken() const = 0;

protected:
    ~SoundRegistry() = default;
};
