/*
 * Turns a press on a book's button into a request for that book's content: start finds the sound
 * list and the pack manager by tag, and a press passes slot on through selectBookNum.
 */
#include "app/shelf/ContentBtn_Controll.h"

#include "app/audio/SoundDelayCall.h"
#include "app/content/UpdateAssetBundle_Manager.h"
#include "engine/core/Engine.h"

void ContentBtn_Controll::start() {
    if (auto* holder = engine().findWithTag("AudioList")) audioList_ = holder->getComponent<AudioList>();
    if (auto* holder = engine().findWithTag("AssetBundle_Manager")) packs_ = holder->getComponent<UpdateAssetBundle_Manager>();
}

void ContentBtn_Controll::ContentBtnClick() {
    if (!packs_ || (cameraButton && !cameraButton->interactable)) return;
    engine::AudioClipPtr click = audioList_ ? audioList_->GetAudioClip("BtnSnd") : nullptr;
    // Plain copies, so the delayed call does not reach back into this button.
    UpdateAssetBundle_Manager* packs = packs_;
    int book = slot;
    SoundDelayCall::press(*this, click, [packs, book] {
        packs->selectBookNum = book;
        packs->ContentsCall();
    });
}
