#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/sdl/SdlAudio.h"
#include "tests/support/EngineRig.h"

using testing_support::EngineRig;

// SDL's dummy driver stands for a sound card: it takes the sound and plays it nowhere.
TEST(SdlAudio, SoundGoesOutAndPlayPositionsMoveAsWithoutSound) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EngineRig rig;
    auto output = engine::SdlAudio::open(rig.engine().log());
    ASSERT_NE(output, nullptr) << "the dummy driver is always there";
    rig.engine().audio().setBackend(std::move(output));

    rig.frames(1);
    auto& speaker = rig.engine().createObject("Speaker").addComponent<engine::AudioSource>();
    speaker.setClip(engine::AudioClip::silence("click", 0.25));
    speaker.play();
    int frames = 0;
    while (speaker.isPlaying() && frames < 100) {
        rig.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 15) << "0.25 s at 60 frames a second, as with the silent back-end";
}
