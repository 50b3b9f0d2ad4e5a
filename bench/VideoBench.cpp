// Decodes and presents a 720p demo page video with the engine's video player, as fast as
// the engine can step (the clock of a fixed 60 frames a second runs ahead, so the decoder
// sets the pace), then decodes the same file with the ffmpeg command-line tool on one
// thread. Prints the best of several runs of each, how many times real time the player
// went, its time against the tool's, with and without each picture's upload to the GPU (as
// the display sends it), and the allocations of a frame once it runs (beside those of an
// idle frame).
//     video_bench [--runs N]
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "engine/core/Engine.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/render/EglContext.h"
#include "engine/render/YuvTexture.h"
#include "engine/video/VideoPlayer.h"

namespace {

std::atomic<long long> allocations{0};

}  // namespace

// Every allocation of the process, on any thread, is counted.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
const std::string kClip = std::string(NURA_DEMO_VIDEOS_DIR) + "/qel_033_02_2D_2M.mp4";
// The clip is played this many times over, by both, so that starting the tool's process
// weighs little.
constexpr int kTurns = 10;

struct PlayerRun {
    double seconds = 0;
    double videoSeconds = 0;
    double allocationsPerStep = 0;
    long long pictures = 0;
};

// The allocations of an engine step with nothing to do: what a step costs without a video.
double idleAllocationsPerStep(const std::string& dataDir) {
    auto setup = engine::headlessSetup(dataDir, 60.0);
    setup.echoLog = false;
    auto built = engine::buildEngine(std::move(setup));
    built->createObject("Nothing");
    for (int i = 0; i < 100; ++i) built->step();
    long long before = allocations.load();
    for (int i = 0; i < 1000; ++i) built->step();
    return static_cast<double>(allocations.load() - before) / 1000;
}

// Plays the clip ten times over; with `upload`, each new picture also goes up to a YUV
// texture, as the display sends it before it draws it.
PlayerRun playOnce(const std::string& dataDir, engine::YuvTexture* upload) {
    auto setup = engine::headlessSetup(dataDir, 60.0);
    setup.echoLog = false;
    auto built = engine::buildEngine(std::move(setup));
    engine::Engine& engine = *built;
    auto& player = engine.createObject("Video").addComponent<engine::VideoPlayer>();
    bool ended = false;
    int turns = 0;
    player.isLooping = true;
    player.loopPointReached.subscribe([&](engine::VideoPlayer&) { ended = ++turns == kTurns; });
    player.source = engine::VideoPlayer::Source::Url;
    player.setUrl(kClip);

    PlayerRun run;
    auto start = Clock::now();
    player.play();
    long long steadyAllocations = -1, steps = 0;
    std::uint64_t uploaded = 0;
    while (!ended) {
        engine.step();
        const engine::Texture& picture = *player.texture();
        if (upload && picture.generation != uploaded && picture.complete() && picture.width == upload->width()) {
            int chroma = engine::Texture::chromaWidth(picture.width);
            upload->update(picture.pixels, picture.width, picture.u, chroma, picture.v, chroma);
            uploaded = picture.generation;
        }
        // Counted from the tenth picture to the end: the pool, the texture and the sound's
        // room are made by then.
        if (steadyAllocations < 0 && player.frame() >= 10) steadyAllocations = allocations.load();
        else if (steadyAllocations >= 0 && !ended) ++steps;
        if (steadyAllocations >= 0 && !ended && steps > 0)
            run.allocationsPerStep = static_cast<double>(allocations.load() - steadyAllocations) / static_cast<double>(steps);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.videoSeconds = player.length() * kTurns;
    run.pictures = static_cast<long long>(player.texture()->generation);
    return run;
}

double ffmpegOnce() {
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        std::string loops = std::to_string(kTurns - 1);
        execlp("ffmpeg", "ffmpeg", "-nostdin", "-threads", "1", "-stream_loop", loops.c_str(), "-i", kClip.c_str(), "-f", "null",
               "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    std::string pattern = (std::filesystem::temp_directory_path() / "nura-bench-XXXXXX").string();
    std::string dataDir = mkdtemp(pattern.data());

    double idle = idleAllocationsPerStep(dataDir);
    std::string why;
    auto context = engine::EglContext::create(why);
    std::unique_ptr<engine::YuvTexture> texture;
    if (context) texture = std::make_unique<engine::YuvTexture>(1280, 720);
    else std::cerr << "video_bench: no GL context, so no upload measured: " << why << "\n";
    PlayerRun best, bestUploading;
    double bestTool = -1;
    for (int i = 0; i < runs; ++i) {
        PlayerRun run = playOnce(dataDir, nullptr);
        if (best.seconds == 0 || run.seconds < best.seconds) best = run;
        if (texture) {
            PlayerRun uploading = playOnce(dataDir, texture.get());
            if (bestUploading.seconds == 0 || uploading.seconds < bestUploading.seconds) bestUploading = uploading;
        }
        double tool = ffmpegOnce();
        if (tool > 0 && (bestTool < 0 || tool < bestTool)) bestTool = tool;
    }
    texture.reset();
    context.reset();
    std::filesystem::remove_all(dataDir);

    std::cout << "video: " << best.videoSeconds << " s of 1280x720 (a clip " << kTurns << " times over), " << best.pictures
              << " pictures presented\n";
    std::cout << "player decode and present: " << best.seconds * 1000 << " ms (best of " << runs << ")\n";
    if (bestUploading.seconds > 0)
        std::cout << "player decode, present and upload to the GPU: " << bestUploading.seconds * 1000 << " ms (best of " << runs << ")\n";
    if (bestTool > 0) std::cout << "ffmpeg -threads 1 decode: " << bestTool * 1000 << " ms (best of " << runs << ")\n";
    else std::cout << "ffmpeg -threads 1 decode: the ffmpeg tool did not run\n";
    std::cout << "allocations per frame while playing, steady state: " << best.allocationsPerStep << " (an idle frame: "
              << idle << ")\n";
    std::cout << "times real time (goal at least 4): " << best.videoSeconds / best.seconds << "\n";
    if (bestTool > 0) std::cout << "player / ffmpeg decode time (goal at most 1.2): " << best.seconds / bestTool << "\n";
    if (bestTool > 0 && bestUploading.seconds > 0)
        std::cout << "player with the upload / ffmpeg decode time (goal at most 1.2): " << bestUploading.seconds / bestTool << "\n";
    return 0;
}
