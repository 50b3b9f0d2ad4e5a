/*
 * Switches the buttons, then sets the video's volume to 1 or 0.
 */
#include "app/ui/SoundToggleSetting_Video.h"

void SoundToggleSetting_Video::SoundBtnOnOff() {
    SoundToggleSetting::SoundBtnOnOff();
    if (m_srcVideo) m_srcVideo->setVolume(isOn ? 1.0f : 0.0f);
}
