// Opens a demo content bundle and places its content with the engine's bundle load, against
// reading the same bytes from disk and parsing its models with tinygltf alone, in the same
// run (the load also decodes the clips, on a few threads), and against that plus decoding
// the clips on one thread; reports the longest main-thread frame while the content loads, and the
// content scene's frame time drawn headless at 720x1280.
//     bundle_bench [--runs N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include "engine/audio/OggFile.h"
#include "engine/core/Engine.h"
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

struct Reference {
    double models = 0;     // every file read, the tree and the models parsed
    double withClips = 0;  // and the clips decoded
};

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
        if (entry.path().extension() != ".glb") continue;
        tinygltf::Model model;
        tinygltf::TinyGLTF reader;
        std::string why, warning;
        if (!reader.LoadBinaryFromMemory(&model, &why, &warning, bytes.data(), static_cast<unsigned>(bytes.size())))
            std::cerr << "bundle_bench: the reference read failed: " << why << "\n";
    }
    took.models = since(start);
    for (const auto& clip : clips) {
        std::string why;
        if (!engine::OggFile::decode(std::vector<unsigned char>(clip.begin(), clip.end()), "clip", why))
            std::cerr << "bundle_bench: a clip does not decode: " << why << "\n";
    }
    took.withClips = since(start);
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
    auto& cameraObject = engine->createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setLocalPosition({0, 0, 10});
    cameraObject.addComponent<engine::Camera>();

    Reference reference{1e9, 1e9};
    Placed best;
    best.seconds = 1e9;
    double longest = 0;
    for (int i = 0; i < runs; ++i) {
        Reference r = readAndParse();
        reference.models = std::min(reference.models, r.models);
        reference.withClips = std::min(reference.withClips, r.withClips);
        Placed run = openAndPlace(*engine, bundlePath);
        longest = std::max(longest, run.longestFrame);
        if (run.seconds < best.seconds) best = run;
    }

    // The content drawn, as the container shows it, on the CPU rasteriser.
    auto display = engine::SdlDisplay::openOffscreen(720, 1280, engine->log(), std::string(NURA_ASSETS_DIR) + "/sprites");
    double frameTime = -1;
    if (display) {
        display->setDrawing(engine::SdlDisplay::Drawing::EveryFrame);
        engine->addFrameHook(engine::FramePhase::Drawing, [&] { display->draw(*engine); });
        for (int i = 0; i < 5; ++i) engine->step();
        auto start = Clock::now();
        const int frames = 60;
        for (int i = 0; i < frames; ++i) engine->step();
        // The last frame read back, so that every drawing asked for has been done.
        display->requestScreenshot(dir + "/last.png");
        engine->step();
        frameTime = since(start) / (frames + 1);
    }
    auto bundleBytes = fs::file_size(bundlePath);
    fs::remove_all(dir);

    std::cout << "bundle: " << bundleBytes << " bytes, best of " << runs << " runs\n";
    std::cout << "read and parse the models with tinygltf alone: " << reference.models * 1000 << " ms; and decode the clips: "
              << reference.withClips * 1000 << " ms\n";
    std::cout << "open, load in the background and place: " << best.seconds * 1000 << " ms over " << best.frames << " frames\n";
    std::cout << "content scene frame drawn headless at 720x1280: " << (frameTime < 0 ? "no drawing here" : std::to_string(frameTime * 1000) + " ms")
              << "\n";
    std::cout << "longest main-thread frame while loading (goal at most 16 ms): " << longest * 1000 << " ms\n";
    std::cout << "bundle load / the clips decoded too, on one thread (no goal): " << best.seconds / reference.withClips << "\n";
    std::cout << "bundle load / tinygltf alone (aim at most 1.5): " << best.seconds / reference.models << "\n";
    return 0;
}
