#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/audio/AudioList.h"
#include "app/audio/Sound.h"
#include "engine/core/Component.h"

// A screen's audio: its clip list, its three channel slots (background music, narration,
// replaceable effect) and its sound-name dictionary, on the object tagged "ObjectManager".
class Audio_Controller : public engine::Component {
public:
    using SoundNameDictionary = std::map<std::string, std::string>;

    AudioList* Audio_List() const { return audioList.get(); }
    const std::optional<SoundNameDictionary>& SoundNameDic() const { return soundNameDic; }
    void SetSoundNameDic(SoundNameDictionary dictionary) { soundNameDic = std::move(dictionary); }

    std::shared_ptr<Sound> BGMSndItem() const { return bgmSndItem; }
    void SetBGMSndItem(std::shared_ptr<Sound> sound) { bgmSndItem = std::move(sound); }
    std::shared_ptr<Sound> NaSndItem() const { return naSndItem; }
    void SetNaSndItem(std::shared_ptr<Sound> sound) { naSndItem = std::move(sound); }
    std::shared_ptr<Sound> FxSndItem() const { return fxSndItem; }
    void SetFxSndItem(std::shared_ptr<Sound> sound) { fxSndItem = std::move(sound); }

    void BgmSndStop() { stopSlot(bgmSndItem); }
    void NaSndStop() { stopSlot(naSndItem); }
    void FxSndStop() { stopSlot(fxSndItem); }
    // Ends every playing sound but the background music and the screen's click.
    void SoundAllStop();

    engine::Ref<AudioList> audioList;
    std::shared_ptr<Sound> bgmSndItem;
    std::shared_ptr<Sound> naSndItem;
    std::shared_ptr<Sound> fxSndItem;
    std::optional<SoundNameDictionary> soundNameDic;

protected:
    void awake() override;

private:
    static void stopSlot(const std::shared_ptr<Sound>& slot);
};
