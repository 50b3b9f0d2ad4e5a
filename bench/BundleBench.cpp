// Opens a demo content bundle and places its content with the engine's bundle load, against
// reading the same bytes from disk and parsing the model with tinygltf alone, in the same
// run; reports the longest main-thread frame while the content loads, and the content
// scene's frame time drawn headless at 720x1280.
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

#include "engine/core/Engine.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/sdl/SdlDisplay.h"
#include "engine/storage/AssetBundle.h"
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

// What the bundle holds, read from the content folder and parsed: the reference.
double readAndParse() {
    auto start = Clock::now();
    auto tree = bytesOf(kContent / "tree.json");
    auto parsedTree = nlohmann::json::parse(tree.begin(), tree.end());
    auto glb = bytesOf(kContent / "files" / "model.glb");
    tinygltf::Model model;
    tinygltf::TinyGLTF reader;
    std::string why, warning;
    if (parsedTree.is_discarded() || !reader.LoadBinaryFromMemory(&model, &why, &warning, glb.data(), static_cast<unsigned>(glb.size())))
        std::cerr << "bundle_bench: the reference read failed: " << why << "\n";
    return since(start);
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
    if (auto asset = load->asset()) bundle->Instantiate(*asset);
    bundle->Unload();
    engine.step();
    endFrame();
    run.seconds = since(start);
    return run;
}

std::string makeBundle(const std::string& dir) {
    engine::ContentBundleWriter writer;
    auto tree = bytesOf(kContent / "tree.json");
    writer.addAsset("qel_sub1_book02", nlohmann::json::parse(tree.begin(), tree.end()));
    writer.addFile("files/model.glb", bytesOf(kContent / "files" / "model.glb"));
    std::string path = dir + "/qel_sub1_book02.bundle", why;
    if (!writer.write(path, why)) std::cerr << "bundle_bench: " << why << "\n";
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

    double reference = 1e9;
    Placed best;
    best.seconds = 1e9;
    double longest = 0;
    for (int i = 0; i < runs; ++i) {
        reference = std::min(reference, readAndParse());
        Placed run = openAndPlace(*engine, bundlePath);
        longest = std::max(longest, run.longestFrame);
        if (run.seconds < best.seconds) best = run;
    }

    // The content drawn, as the container shows it, on the CPU rasteriser.
    auto display = engine::SdlDisplay::openOffscreen(720, 1280, engine->log(), std::string(NURA_ASSETS_DIR) + "/sprites");
    double frameTime = -1;
    if (display) {
        display->setDrawEveryFrame(true);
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
    fs::remove_all(dir);

    std::cout << "bundle: " << fs::file_size(kContent / "files" / "model.glb") << " bytes of model, best of " << runs << " runs\n";
    std::cout << "read and parse with tinygltf alone: " << reference * 1000 << " ms\n";
    std::cout << "open, load in the background and place: " << best.seconds * 1000 << " ms over " << best.frames << " frames\n";
    std::cout << "content scene frame drawn headless at 720x1280: " << (frameTime < 0 ? "no drawing here" : std::to_string(frameTime * 1000) + " ms")
              << "\n";
    std::cout << "longest main-thread frame while loading (goal at most 16 ms): " << longest * 1000 << " ms\n";
    std::cout << "bundle load / tinygltf alone (aim at most 1.5): " << best.seconds / reference << "\n";
    return 0;
}
