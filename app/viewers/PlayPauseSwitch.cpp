/*
 * Polls the player once a frame and swaps the two buttons, touching each only when its state
 * differs.
 */
#include "app/viewers/PlayPauseSwitch.h"

void PlayPauseSwitch::lateUpdate() { show(player && player->isPlaying()); }

void PlayPauseSwitch::show(bool playing) {
    if (pauseButton && pauseButton->activeSelf() != playing) pauseButton->setActive(playing);
    if (playButton && playButton->activeSelf() == playing) playButton->setActive(!playing);
}
