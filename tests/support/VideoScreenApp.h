#pragma once

#include <filesystem>
#include <string>

#include "app/content/BookFolder.h"
#include "app/core/DataManager.h"
#include "app/scenes/AppScenes.h"
#include "engine/storage/DataFolder.h"
#include "tests/support/AppRig.h"
#include "tests/support/VideoFiles.h"

namespace testing_support {

// The app started offline to the shelf, with a data folder whose path has spaces and Korean
// letters in it, and one of the two video screens as its video content scene.
struct VideoScreenApp {
    explicit VideoScreenApp(VideoScreenKind kind = VideoScreenKind::Texture, const EngineRig::Tweak& tweak = nullptr)
        : app(service.address(), [this, tweak](engine::EngineSetup& setup) {
              offline(setup);
              setup.dataDir = root.path() + "/내 데이터 folder";
              if (tweak) tweak(setup);
          }) {
        if (kind == VideoScreenKind::Engine) app.engine().scenes().registerScene("qel_Ani", 5, buildEngineVideoScene);
        app.start();
        app.runUntilScene("qel_Main");
    }
    std::string bookFolder(int book) const { return BookFolder::fullPath(app.engine(), book - 1); }
    // Puts a video file into a book's folder under a name.
    std::string putVideo(int book, const std::string& name, const std::string& from = kDemoClip) {
        std::filesystem::create_directories(bookFolder(book));
        std::string path = bookFolder(book) + "/" + name + ".mp4";
        std::filesystem::copy_file(from, path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    // The recognised page's content, opened through the loading scene as the camera does.
    void open(int book, const std::string& videoName) {
        DataManager::partNum = book;
        app.manager().currentVideoName = videoName;
        app.goTo("qel_Ani");
    }
    int clicks() const {
        int n = 0;
        for (const auto& e : app.traced("sound")) n += e["clip"] == "BtnSnd";
        return n;
    }
    std::vector<std::string> videoStates() const {
        std::vector<std::string> states;
        for (const auto& e : app.traced("video")) states.push_back(e["state"]);
        return states;
    }
    int loads(const std::string& scene) const {
        int n = 0;
        for (const auto& e : app.traced("scene")) n += e["name"] == scene;
        return n;
    }

    TempDir root;
    FakeService service;
    mutable AppRig app;
};

// A video screen's scene opened on its own, without the app, with the stand-alone video in
// book 1's folder.
struct StandAloneVideoScreen {
    explicit StandAloneVideoScreen(engine::SceneBuilder builder) {
        rig.engine().resources().loadClips(std::string(NURA_ASSETS_DIR) + "/clips");
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(kDemoClip, video);
        rig.loadScene("qel_Ani", std::move(builder));
        // The screen starts, and loads its video, before its first frame.
        rig.frames(1);
    }
    EngineRig rig;
    std::string folder = rig.engine().dataFolder().persistentDataPath() + "/Data/01";
    std::string video = folder + "/wesk_step1_01_01_2M.mp4";
};

}  // namespace testing_support
