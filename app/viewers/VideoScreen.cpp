/*
 * Works out which video to play and where it lies, how the screen's shape scales the picture, and
 * how the viewer returns to the camera. The manager is read afresh at each call, so the address
 * follows whatever page it holds at that moment.
 */
#include "app/viewers/VideoScreen.h"

#include "app/content/BookFolder.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/storage/DataFolder.h"

namespace VideoScreen {

std::string folder(engine::Engine& engine) {
    // The slot is one less than `partNum`: part 3 reads slot 2.
    int slot = DataManager::current ? DataManager::partNum - 1 : 0;
    return BookFolder::fullPath(engine, slot);
}

std::string fileName() {
    if (!DataManager::current) return kStandAloneVideo;
    return DataManager::current->currentVideoName + ".mp4";
}

std::string fileAddress(engine::Engine& engine) { return "file://" + folder(engine) + "/" + fileName(); }

orient orientOf(int width, int height) { return width >= height ? orient::Horizontal : orient::Vertical; }

float frameScale(int width, int height) {
    // A 720 x 1280 screen gives 0.5625. A height of zero or less gives 1, so the division never
    // meets it.
    if (orientOf(width, height) == orient::Horizontal || height <= 0) return 1.0f;
    return static_cast<float>(width) / static_cast<float>(height);
}

// A 1000 x 600 rectangle with `down` 10 gives (-480, 290).
engine::Vec2 backButtonPlace(engine::Vec2 rectSize, float down) { return {20 - rectSize.x * 0.5f, rectSize.y * 0.5f - down}; }

bool backToCamera() {
    DataManager* manager = DataManager::current.get();
    if (!manager) return false;
    manager->nextSceneName = manager->projectFolder + "_AR";
    manager->GoToLoad(manager->projectFolder + "_Loading");
    return true;
}

}  // namespace VideoScreen
