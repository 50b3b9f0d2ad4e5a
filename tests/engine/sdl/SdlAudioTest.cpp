/*
 * Runs the sound output against drivers of SDL, chosen by an environment variable that must be set
 * before the output opens. One test plays a short clip and counts the frames until it ends; the
 * other points the standard error stream at a file while opening and then reads what was written
 * there.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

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
    // The limit of 100 ends the loop should the sound not stop; 0.25 * 60 = 15 frames are
    // expected.
    while (speaker.isPlaying() && frames < 100) {
        rig.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 15) << "0.25 s at 60 frames a second, as with the silent back-end";
}

TEST(SdlAudio, WithoutASoundCardOneLineSaysSoAndTheLibrariesSayNothing) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    testing_support::TempDir dir;
    std::string errors = dir.path() + "/stderr.txt";
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Redirects the descriptor itself, so that text which libraries write past the engine's log is
    // caught too; the flushes before and after keep buffered text on its proper side.
    dup2(file, STDERR_FILENO);
    close(file);
    EngineRig rig;
    auto output = engine::SdlAudio::open(rig.engine().log());
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (output) GTEST_SKIP() << "this machine has a sound card";
    std::ifstream in(errors);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "") << "the sound library's own errors";
    int lines = 0;
    for (const auto& entry : rig.engine().log().history())
        if (entry.text.find("no sound card: the app runs silent") == 0) ++lines;
    EXPECT_EQ(lines, 1);
}
