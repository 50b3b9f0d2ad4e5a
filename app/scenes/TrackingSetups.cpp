/*
 * Registers prefab builders for page tracking, one for each book and one that spans the downloaded
 * books. Each builder gathers a list of targets from the page name table and hands it to one
 * shared routine, which creates the matching table, the listener and the driver, then adds a pivot
 * and a link for each target. The target lists are worked out when a builder runs, not at
 * registration, so they follow the state of that moment.
 */
#include "app/ar/AR_Listener.h"
#include "app/ar/Tracker_Matching.h"
#include "app/ar/pvAugmentedImage.h"
#include "app/ar/qel_AR_ObjectManager.h"
#include "app/content/BookFolder.h"
#include "app/pages/PageNames.h"
#include "app/core/DataManager.h"
#include "app/scenes/AppScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshShapes.h"
#include "engine/storage/Resources.h"
#include "engine/world/MeshRenderer.h"

namespace {

// A soft frame laid over a found page, one unit wide, so that the user sees what was found.
void addPageFrame(engine::Scene& scene, engine::GameObject& pivot) {
    auto& frame = scene.createObject("PageFrame", &pivot);
    frame.transform().setLocalScale({1, 0.75f, 1});
    auto& quad = frame.addComponent<engine::MeshRenderer>();
    quad.mesh = std::make_shared<engine::MeshData>(engine::MeshShapes::quad(1, 1));
    quad.colour = {1.0f, 0.85f, 0.2f, 0.35f};
    quad.lit = false;
    // The alpha of 0.35 only lets the page show through while blending is on.
    quad.blended = true;
}

struct Target {
    int book;
    int target;
    std::string name;
};

// A tracking set-up: the driver with its settings and one link a target, the listener and
// the table of page names.
engine::GameObject& buildSetUp(engine::Scene& scene, const std::string& objectName, const std::vector<Target>& targets, bool everyBook) {
    auto& setUp = scene.createObject(objectName);
    auto& matching = scene.createObject("Tracker_Matching", &setUp).addComponent<Tracker_Matching>();
    auto& listener = scene.createObject("AR_Listener", &setUp).addComponent<AR_Listener>();
    listener.trackerMatching = &matching;
    auto& driver = setUp.addComponent<pvAugmentedImage>();
    driver.ar_Listener = &listener;
    driver.m_videoParameters.videoCaptureMode = 1;
    driver.m_videoParameters.UseFrontal = false;
    driver.m_videoParameters.VideoPlaneScale = 1;
    driver.m_videoParameters.CameraVerticalFOV = 50;
    driver.m_videoParameters.videoPlaneFittingMode = engine::pvVideoPlaneFittingMode::FitScreenVertically;
    driver.m_visionParameters.FilterStrength = 1;
    driver.m_visionParameters.TrackWhileDrawing = scene.engine().setting("tracking") == "while_drawing";
    for (const Target& t : targets) {
        auto& pivot = scene.createObject(t.name, &setUp);
        // The pivot starts hidden, and its frame with it, so nothing shows until the pivot is
        // activated.
        pivot.setActive(false);
        addPageFrame(scene, pivot);
        engine::pvObjectPivotLink link;
        link.ScenePivot = &pivot;
        std::string picture = PageNames::pictureOf(t.book, t.target);
        link.Classifier = scene.engine().resources().text(picture);
        // A missing picture is only logged: the link is still added, so the links keep one entry
        // for each target, in target order.
        if (!link.Classifier) scene.engine().log().warning("no classifier for the page picture " + picture);
        link.ObjectRealWidth = 1;
        driver.m_visionParameters.ObjectPivotLinks.push_back(link);
        // Filled in the same pass as the links, so name i belongs to link i; keep the two pushes
        // together.
        if (everyBook) listener.combinedNames.push_back(t.name);
    }
    return setUp;
}

// A book without a row in the table gives an empty list.
std::vector<Target> targetsOf(int book) {
    std::vector<Target> targets;
    auto row = PageNames::table().find(book);
    if (row != PageNames::table().end())
        for (const auto& [target, name] : row->second) targets.push_back({book, target, name});
    return targets;
}

}  // namespace

void registerTrackingSetups(engine::Resources& resources) {
    for (int book = 1; book <= DataManager::kBookCount; ++book) {
        // Books count from 1 but the object names count from 0, so book 1 takes its digits from 0.
        std::string name = "AR_Object_" + BookFolder::twoDigits(book - 1);
        // Name and book are captured by value, so the builder doesn't depend on the loop's
        // variables.
        resources.addPrefab("AR/" + name, [name, book](engine::Scene& scene) -> engine::GameObject& {
            return buildSetUp(scene, name, targetsOf(book), false);
        });
    }
    resources.addPrefab(std::string("AR/") + qel_AR_ObjectManager::kEveryBookTracker, [](engine::Scene& scene) -> engine::GameObject& {
        std::vector<Target> targets;
        // With no current manager the list stays empty. The download list is indexed from 0, so
        // book 3 reads entry 2, and the size test comes first so that a short list is never read
        // past its end.
        if (DataManager* manager = DataManager::current.get())
            for (int book = 1; book <= DataManager::kBookCount; ++book)
                if (manager->bookDownLoadList.size() >= static_cast<std::size_t>(book) &&
                    manager->bookDownLoadList[static_cast<std::size_t>(book - 1)] == 1)
                    for (Target& t : targetsOf(book)) targets.push_back(std::move(t));
        return buildSetUp(scene, qel_AR_ObjectManager::kEveryBookTracker, targets, true);
    });
}
