/*
 * Checks how scenes are registered, loaded, switched and unloaded. A load is only asked for by the
 * call; the switch comes in a later step, when the test runs frames, and loads wait for one
 * another in the order asked. A switch-over can be held back for a single load or for all of them,
 * and a held load can be dropped. Objects moved to the kept scene outlive the scene they were
 * built in. The probes report their end through references to variables declared in the tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/EngineRig.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::Scene;
using engine::SceneLoad;
using testing_support::EngineRig;
using testing_support::TempDir;

namespace {

class Counter : public Component {
public:
    int updates = 0;
    bool destroyed = false;

protected:
    void update() override { ++updates; }
};

// Notes its own destruction in a flag that outlives it.
class DestroyFlag : public Component {
public:
    explicit DestroyFlag(bool& flag) : flag_(flag) {}

protected:
    void onDestroy() override { flag_ = true; }

private:
    bool& flag_;
};

void emptyScene(Scene&) {}

// Says its object's name when it is destroyed; the first one heard also makes an object of
// its own then, and the object that stays, which is kept across loads, moves under it.
class DestroyOrder : public Component {
public:
    explicit DestroyOrder(std::vector<std::string>& heard) : heard_(heard) {}
    // Stays empty on the object made during the unloading, which therefore keeps nothing.
    Ref<GameObject> keep;

protected:
    void onDestroy() override {
        heard_.push_back(gameObject().name());
        // The name was added just above, so only the first object to go gets past this line.
        // Without it, the object made below would make another at its own end, and so on.
        if (heard_.size() != 1) return;
        engine().createObject("MadeWhileGoing").addComponent<DestroyOrder>(heard_);
        // Takes a root out of the scene while that scene's roots are being destroyed, which the
        // unloading has to cope with.
        if (keep) engine().scenes().keepAcrossLoads(*keep);
    }

private:
    std::vector<std::string>& heard_;
};

}  // namespace

TEST(Scenes, AnUnloadedSceneGoesFirstRootToLastWithWhatItsEndMadeAndLetsGoOfItsTasks) {
    EngineRig rig;
    std::vector<std::string> heard;
    rig.loadScene("First", [&](Scene& s) {
        std::vector<DestroyOrder*> going;
        for (const char* name : {"A", "B", "C", "D"}) going.push_back(&s.createObject(name).addComponent<DestroyOrder>(heard));
        auto& stays = s.createObject("Stays");
        // Done in a second loop because "Stays" is created after the other four.
        for (DestroyOrder* d : going) d->keep = &stays;
    });
    auto* b = rig.engine().find("B")->getComponent<DestroyOrder>();
    // Far longer than the test runs, so the count of live tasks can only fall because the task's
    // owner was destroyed.
    auto waitLong = []() -> engine::Task { co_await engine::seconds(1e9); };
    b->startTask("Wait", waitLong());
    ASSERT_EQ(rig.engine().tasks().liveCount(), 1u);
    rig.engine().scenes().registerScene("Second", 1, emptyScene);
    rig.engine().scenes().loadScene("Second");
    rig.frames(1);
    // The object made while "A" was going is destroyed in the same unloading, after the roots that
    // were there before it.
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "B", "C", "D", "MadeWhileGoing"}));
    EXPECT_EQ(rig.engine().tasks().liveCount(), 0u);
    EXPECT_EQ(rig.engine().find("A"), nullptr);
    EXPECT_NE(rig.engine().find("Stays"), nullptr) << "a root moved to the kept scene while the others went stays";
}

TEST(Scenes, ImmediateLoadSwitchesAtTheEndOfTheFrameAndDestroysTheOldScene) {
    EngineRig rig;
    bool oldDestroyed = false;
    rig.loadScene("First", [&](Scene& s) { s.createObject("Old").addComponent<DestroyFlag>(oldDestroyed); });
    Ref<GameObject> old(rig.engine().find("Old"));
    rig.engine().scenes().registerScene("Second", 1, [](Scene& s) { s.createObject("New"); });

    ASSERT_TRUE(rig.engine().scenes().loadScene("Second"));
    // A true result means the load was accepted; until the frame has run, the old scene is still
    // the active one.
    EXPECT_EQ(rig.engine().scenes().activeSceneName(), "First");
    rig.frames(1);
    EXPECT_EQ(rig.engine().scenes().activeSceneName(), "Second");
    EXPECT_TRUE(oldDestroyed);
    EXPECT_FALSE(old);
    EXPECT_NE(rig.engine().find("New"), nullptr);
}

TEST(Scenes, LoadByBuildPosition) {
    EngineRig rig;
    rig.engine().scenes().registerScene("Permission", 0, emptyScene);
    rig.engine().scenes().registerScene("Start", 1, emptyScene);
    EXPECT_EQ(rig.engine().scenes().sceneNameAt(1), "Start");
    // A number picks the scene by its build position, here the 1 given to "Start".
    ASSERT_TRUE(rig.engine().scenes().loadScene(1));
    rig.frames(1);
    EXPECT_EQ(rig.engine().scenes().activeSceneName(), "Start");
    EXPECT_EQ(rig.engine().scenes().activeScene().buildIndex(), 1);
}

TEST(Scenes, UnknownSceneIsLoggedAndLoadsNothing) {
    EngineRig rig;
    rig.loadScene("Here", emptyScene);
    EXPECT_FALSE(rig.engine().scenes().loadScene("Nowhere"));
    // There is no load to hand out for an unknown name, so the caller gets null where the
    // immediate form gives false.
    EXPECT_EQ(rig.engine().scenes().loadSceneAsync("Nowhere"), nullptr);
    EXPECT_FALSE(rig.engine().scenes().loadScene(7));
    rig.frames(2);
    EXPECT_EQ(rig.engine().scenes().activeSceneName(), "Here");
    EXPECT_TRUE(rig.engine().log().contains("scene 'Nowhere' is not registered"));
}

TEST(Scenes, BackgroundLoadHoldsAtNineTenthsUntilTheSwitchOverIsAllowed) {
    EngineRig rig;
    rig.loadScene("Shelf", emptyScene);
    rig.engine().scenes().registerScene("Loading", 1, [](Scene& s) { s.createObject("Bar"); });
    rig.engine().scenes().setBackgroundLoadFrames(3);

    auto load = rig.engine().scenes().loadSceneAsync("Loading");
    ASSERT_NE(load, nullptr);
    // Has to be set before the frames run, or the load would switch over by itself once it was
    // ready.
    load->setAllowSwitchOver(false);
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        rig.frames(1);
        seen.push_back(load->progress());
    }
    EXPECT_LT(seen[0], SceneLoad::kHeldProgress);
    EXPECT_LE(seen[0], seen[1]);
    // With three background frames the third one, index 2, reaches the held value. The later
    // frames leave it there, however many go by.
    for (std::size_t i = 2; i < seen.size(); ++i) EXPECT_FLOAT_EQ(seen[i], SceneLoad::kHeldProgress);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(rig.engine().scenes().activeSceneName(), "Shelf");

    load->setAllowSwitchOver(true);
    // The load was already finished, so one frame is enough for the switch.
    rig.frames(1);
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(rig.engine().scenes().activeSceneName(), "Loading");
}

TEST(Scenes, HeldSwitchOversWaitForTheReleaseWhateverTheLoad) {
    for (bool background : {false, true}) {
        EngineRig rig;
        rig.loadScene("Shelf", emptyScene);
        rig.engine().scenes().registerScene("Camera", 1, emptyScene);
        auto& scenes = rig.engine().scenes();
        // Holds back every switch-over at once, the immediate kind included, while
        // setAllowSwitchOver speaks for one load.
        scenes.holdSwitchOvers(true);
        // Stays null in the immediate round, where there is no progress to look at.
        std::shared_ptr<SceneLoad> load;
        if (background) {
            load = scenes.loadSceneAsync("Camera");
        } else {
            ASSERT_TRUE(scenes.loadScene("Camera"));
        }
        rig.frames(10);
        EXPECT_EQ(scenes.activeSceneName(), "Shelf") << (background ? "background" : "immediate");
        if (load) {
            EXPECT_FLOAT_EQ(load->progress(), SceneLoad::kHeldProgress) << "the load itself went on";
        }
        scenes.holdSwitchOvers(false);
        rig.frames(1);
        EXPECT_EQ(scenes.activeSceneName(), "Camera") << (background ? "background" : "immediate");
    }
}

TEST(Scenes, LoadsRunOneAfterAnotherInTheOrderAsked) {
    EngineRig rig;
    rig.engine().scenes().registerScene("A", 0, emptyScene);
    rig.engine().scenes().registerScene("B", 1, emptyScene);
    auto first = rig.engine().scenes().loadSceneAsync("A");
    auto second = rig.engine().scenes().loadSceneAsync("B");
    std::vector<std::string> order;
    // The bound keeps the loop finite should the second load never finish.
    for (int i = 0; i < 20 && !second->isDone(); ++i) {
        rig.frames(1);
        // Notes a name only when it changes. The list begins with an empty name because no scene
        // is active yet after the first frame.
        if (order.empty() || order.back() != rig.engine().scenes().activeSceneName())
            order.push_back(rig.engine().scenes().activeSceneName());
    }
    EXPECT_TRUE(first->isDone());
    EXPECT_EQ(order, (std::vector<std::string>{"", "A", "B"}));
}

TEST(Scenes, AHeldLoadReleasedByItsHolderNoLongerKeepsTheLoadsBehindIt) {
    EngineRig rig;
    rig.loadScene("Shelf", emptyScene);
    rig.engine().scenes().registerScene("Held", 1, emptyScene);
    rig.engine().scenes().registerScene("Next", 2, emptyScene);
    // Asked for as held in the call itself, so it never gets a frame in which it could switch
    // over.
    auto held = rig.engine().scenes().loadSceneAsync("Held", engine::SwitchOver::Held);
    auto next = rig.engine().scenes().loadSceneAsync("Next");
    rig.frames(10);
    EXPECT_FALSE(next->isDone()) << "one load at a time: the held one is in front";
    // Drops the load without switching to it, which is why "Held" is still not done at the end
    // while "Next" is.
    rig.engine().scenes().release(held);
    rig.frames(10);
    EXPECT_TRUE(next->isDone());
    EXPECT_FALSE(held->isDone());
    EXPECT_EQ(rig.engine().scenes().activeSceneName(), "Next");
    EXPECT_FALSE(rig.engine().scenes().isLoading());
    // One of these was released before and the other has finished, the two ways in which a load
    // can be gone.
    rig.engine().scenes().release(held);
    rig.engine().scenes().release(next);
    EXPECT_FALSE(rig.engine().scenes().isLoading()) << "releasing a load that is gone changes nothing";
}

TEST(Scenes, KeptObjectsSurviveLoadsWithTheirStateAndStayFindable) {
    EngineRig rig;
    Counter* counter = nullptr;
    rig.loadScene("Start", [&](Scene& s) {
        auto& manager = s.createObject("Manager");
        manager.setTag("Keeper");
        counter = &manager.addComponent<Counter>();
        s.createObject("Child", &manager);
    });
    rig.engine().scenes().keepAcrossLoads(*rig.engine().find("Child"));  // keeps the whole root
    rig.frames(4);
    // The count so far. A copy built anew would start from 0, so a larger number afterwards shows
    // the same component went on running.
    int before = counter->updates;
    Ref<Counter> ref(counter);

    rig.engine().scenes().registerScene("Shelf", 1, emptyScene);
    rig.engine().scenes().loadScene("Shelf");
    rig.frames(3);
    ASSERT_TRUE(ref);
    EXPECT_GT(ref->updates, before);
    EXPECT_EQ(rig.engine().findWithTag("Keeper"), &ref->gameObject());
    // The child went along with its root, and both searches lead to the same object.
    EXPECT_EQ(rig.engine().find("Manager/Child"), ref->gameObject().findChild("Child"));
    // The object now belongs to the kept scene and not to "Shelf", though searches through the
    // engine still reach it.
    EXPECT_EQ(&ref->gameObject().scene(), &rig.engine().scenes().keptScene());
}

TEST(Scenes, SceneLoadIsTraced) {
    // Declared outside the inner scope, so the directory is still there when the trace is read.
    TempDir traceDir;
    std::string trace = traceDir.path() + "/trace.jsonl";
    {
        // The scope ends the engine before the file is opened below, so the trace is read once
        // nothing writes to it any more.
        EngineRig rig(trace);
        rig.loadScene("qel_Main", emptyScene);
    }
    std::ifstream in(trace);
    std::string line;
    // Each line is a JSON document of its own. A line cut short would make parse throw and fail
    // the test.
    std::vector<nlohmann::json> events;
    while (std::getline(in, line)) events.push_back(nlohmann::json::parse(line));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["event"], "start");
    EXPECT_TRUE(events.front().contains("persistent_data_path"));
    bool found = false;
    // "name" is looked up for scene events only, since a const JSON value must not be asked for a
    // key it does not have. Should several events match, the last one decides.
    for (const auto& e : events)
        if (e["event"] == "scene" && e["name"] == "qel_Main") found = e.contains("frame") && e.contains("time");
    EXPECT_TRUE(found);
}
