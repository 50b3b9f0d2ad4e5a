// Opens a demo content bundle and places its content with the engine's bundle load, against
// reading the same bytes from disk and parsing its models with tinygltf alone, in the same
// run; against that plus decoding the clips on one thread; and against the same decoding
// (models, clips, the other files read) shared among as many threads as the load's. Then all
// of it again on one core. Reports the longest main-thread frame while the content loads,
// also while each frame is drawn, and one content's frame drawn headless at 720x1280.
//     bundle_bench [--runs N]
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include "engine/audio/OggFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/sdl/SdlDisplay.h"
#include "engine/storage/AssetBundle.h"
#include "engine/storage/BundleObjects.h"
#include "engine/storage/ContentBundleWriter.h"
#include "engine/world/Camera.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const fs::path kContent = fs::path(NURA_DEMO_CONTENT_DIR) / "qel_sub1_book02";

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The load decodes on up to this many threads.
constexpr unsigned kLoadThreads = 4;

struct Reference {
    double models = 0;     // every file read, the tree and the models parsed
    double withClips = 0;  // and the clips decoded
    double threaded = 0;   // every file read, then the models, clips and texts parsed on the load's threads
};

void parseModel(const std::vector<std::uint8_t>& bytes) {
    tinygltf::Model model;
    tinygltf::TinyGLTF reader;
    std::string why, warning;
    if (!reader.LoadBinaryFromMemory(&model, &why, &warning, bytes.data(), static_cast<unsigned>(bytes.size())))
        std::cerr << "bundle_bench: the reference read failed: " << why << "\n";
}

// One file as the reference decodes it: a model with tinygltf, a clip with the Ogg reader, a
// text (the tree, a controller, a vector animation) as JSON.
void decodeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::string why;
    if (path.extension() == ".glb") parseModel(bytes);
    else if (path.extension() == ".ogg" && !engine::OggFile::decode(std::vector<unsigned char>(bytes.begin(), bytes.end()), "clip", why))
        std::cerr << "bundle_bench: a clip does not decode: " << why << "\n";
    else if (path.extension() != ".ogg" && nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false).is_discarded())
        std::cerr << "bundle_bench: " << path.filename() << " does not parse\n";
}

// The same decoding shared among threads as the load shares it: the seconds it took.
double readAndDecodeThreaded() {
    auto start = Clock::now();
    std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> files;
    files.emplace_back(kContent / "tree.json", bytesOf(kContent / "tree.json"));
    for (const auto& entry : fs::directory_iterator(kContent / "files")) files.emplace_back(entry.path(), bytesOf(entry.path()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < files.size();) decodeFile(files[i].first, files[i].second);
    };
    unsigned helpers = std::min({static_cast<unsigned>(files.size()), std::max(1u, std::thread::hardware_concurrency()), kLoadThreads});
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < helpers; ++t) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    return since(start);
}

// What the bundle holds, read from the content folder and parsed: the references.
Reference readAndParse() {
    Reference took;
    auto start = Clock::now();
    auto tree = bytesOf(kContent / "tree.json");
    if (nlohmann::json::parse(tree.begin(), tree.end(), nullptr, false).is_discarded()) std::cerr << "bundle_bench: the tree does not parse\n";
    std::vector<std::vector<std::uint8_t>> clips;
    for (const auto& entry : fs::directory_iterator(kContent / "files")) {
        auto bytes = bytesOf(entry.path());
        if (entry.path().extension() == ".ogg") clips.push_back(std::move(bytes));
        if (entry.path().extension() == ".glb") parseModel(bytes);
    }
    took.models = since(start);
    for (const auto& clip : clips) {
        std::string why;
        if (!engine::OggFile::decode(std::vector<unsigned char>(clip.begin(), clip.end()), "clip", why))
            std::cerr << "bundle_bench: a clip does not decode: " << why << "\n";
    }
    took.withClips = since(start);
    took.threaded = readAndDecodeThreaded();
    return took;
}

struct Placed {
    double seconds = 0;
    double longestFrame = 0;
    int frames = 0;
};

// The engine's way, frame by frame: open, load in the background, make the objects.
Placed openAndPlace(engine::Engine& engine, const std::string& bundlePath) {
    Placed run;
    auto start = Clock::now();
    std::string why;
    auto frameStart = Clock::now();
    auto bundle = engine::AssetBundle::LoadFromFile(engine, bundlePath, why);
    if (!bundle) {
        std::cerr << "bundle_bench: " << why << "\n";
        return run;
    }
    auto load = bundle->LoadAssetAsync("qel_sub1_book02");
    auto endFrame = [&] {
        run.longestFrame = std::max(run.longestFrame, since(frameStart));
        ++run.frames;
    };
    endFrame();
    while (!load->isDone()) {
        frameStart = Clock::now();
        engine.step();
        endFrame();
        std::this_thread::yield();
    }
    frameStart = Clock::now();
    auto asset = load->asset();
    bundle->Unload();
    if (!asset) {
        std::cerr << "bundle_bench: " << load->error() << "\n";
        return run;
    }
    // As the container makes them: a few milliseconds of each frame.
    engine::BundleObjects making(engine, asset);
    while (!making.step(std::chrono::microseconds(4000))) {
        engine.step();
        endFrame();
        frameStart = Clock::now();
    }
    engine.step();
    endFrame();
    run.seconds = since(start);
    return run;
}

std::string makeBundle(const std::string& dir) {
    engine::ContentBundleWriter writer;
    std::string path = dir + "/qel_sub1_book02.bundle", why;
    if (!writer.addFolder(kContent.string(), why) || !writer.write(path, why)) std::cerr << "bundle_bench: " << why << "\n";
    return path;
}

// The fastest of several rounds of each: the references, and the load placed in a scene of
// its own.
struct Figures {
    Reference reference{1e9, 1e9, 1e9};
    Placed best{1e9, 0, 0};
    double longest = 0;
    int runs = 0;
};

void measure(engine::Engine& engine, const std::string& bundlePath, int runs, Figures& figures) {
    for (int i = 0; i < runs; ++i) {
        Reference r = readAndParse();
        figures.reference.models = std::min(figures.reference.models, r.models);
        figures.reference.withClips = std::min(figures.reference.withClips, r.withClips);
        figures.reference.threaded = std::min(figures.reference.threaded, r.threaded);
        // A scene of its own, so that no earlier content is left in it.
        engine.scenes().loadScene("Bench");
        engine.step();
        Placed run = openAndPlace(engine, bundlePath);
        figures.longest = std::max(figures.longest, run.longestFrame);
        if (run.seconds < figures.best.seconds) figures.best = run;
        ++figures.runs;
    }
}

// The process and the threads it starts from now on run on the one core it runs on now.
bool keepToOneCore() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

void printRatios(const char* where, const Figures& f) {
    std::cout << where << "bundle load / the clips decoded too, on one thread (no goal): " << f.best.seconds / f.reference.withClips << "\n";
    std::cout << where << "bundle load / the same decoding on up to " << kLoadThreads << " threads, as the load's (aim at most 1.5): "
              << f.best.seconds / f.reference.threaded << "\n";
    std::cout << where << "bundle load / tinygltf alone (aim at most 1.5): " << f.best.seconds / f.reference.models << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 9;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    std::string pattern = (fs::temp_directory_path() / "nura-bench-XXXXXX").string();
    std::string dir = mkdtemp(pattern.data());
    std::string bundlePath = makeBundle(dir);

    auto setup = engine::headlessSetup(dir, 60.0);
    setup.echoLog = false;
    auto engine = engine::buildEngine(std::move(setup));
    engine->scenes().registerScene("Bench", 0, [](engine::Scene& scene) {
        auto& cameraObject = scene.createObject("Main Camera");
        cameraObject.setTag("MainCamera");
        cameraObject.transform().setLocalPosition({0, 0, 10});
        cameraObject.addComponent<engine::Camera>();
    });
    // The content drawn as the container shows it, on the CPU rasteriser, when asked.
    auto display = engine::SdlDisplay::openOffscreen(720, 1280, engine->log(), std::string(NURA_ASSETS_DIR) + "/sprites");
    bool drawing = false;
    if (display) {
        display->setDrawing(engine::SdlDisplay::Drawing::EveryFrame);
        engine->addFrameHook(engine::FramePhase::Drawing, [&] {
            if (drawing) display->draw(*engine);
        });
    }

    Figures allCores;
    measure(*engine, bundlePath, runs, allCores);
    Figures whileDrawing;
    drawing = display != nullptr;
    if (drawing) measure(*engine, bundlePath, runs, whileDrawing);

    // One content's frame, alone in its scene.
    double frameTime = -1;
    if (display) {
        engine->scenes().loadScene("Bench");
        engine->step();
        openAndPlace(*engine, bundlePath);
        for (int i = 0; i < 5; ++i) engine->step();
        auto start = Clock::now();
        const int frames = 60;
        for (int i = 0; i < frames; ++i) engine->step();
        // The last frame read back, so that every drawing asked for has been done.
        display->requestScreenshot(dir + "/last.png");
        engine->step();
        frameTime = since(start) / (frames + 1);
    }
    drawing = false;
    Figures oneCore;
    bool onOneCore = keepToOneCore();
    if (onOneCore) measure(*engine, bundlePath, runs, oneCore);
    auto bundleBytes = fs::file_size(bundlePath);
    display.reset();
    engine.reset();
    fs::remove_all(dir);

    const Reference& reference = allCores.reference;
    std::cout << "bundle: " << bundleBytes << " bytes, fastest of " << allCores.runs << " runs of each\n";
    std::cout << "read and parse the models with tinygltf alone: " << reference.models * 1000 << " ms; and decode the clips: "
              << reference.withClips * 1000 << " ms; the same decoding on up to " << kLoadThreads << " threads: " << reference.threaded * 1000
              << " ms\n";
    std::cout << "open, load in the background and place: " << allCores.best.seconds * 1000 << " ms over " << allCores.best.frames << " frames\n";
    if (onOneCore)
        std::cout << "on one core: tinygltf alone " << oneCore.reference.models * 1000 << " ms, the same decoding " << oneCore.reference.threaded * 1000
                  << " ms, the load " << oneCore.best.seconds * 1000 << " ms\n";
    std::cout << "one content's frame drawn headless at 720x1280: " << (frameTime < 0 ? "no drawing here" : std::to_string(frameTime * 1000) + " ms")
              << "\n";
    std::cout << "longest main-thread frame while loading (goal at most 16 ms): " << allCores.longest * 1000 << " ms\n";
    if (whileDrawing.runs > 0)
        std::cout << "longest main-thread frame while loading, each frame drawn (goal at most 16 ms): " << whileDrawing.longest * 1000 << " ms\n";
    printRatios("", allCores);
    if (onOneCore) printRatios("on one core: ", oneCore);
    return 0;
}
