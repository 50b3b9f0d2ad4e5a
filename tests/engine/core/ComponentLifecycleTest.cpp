/*
 * Pins down the order in which the engine calls a component's hooks, from set-up through the
 * frames to destruction, by comparing recorded call lists. A test fills a scene through the rig
 * with small probe components, runs some frames and reads what the probes wrote into a vector of
 * strings. The probes hold that vector by reference, and locals are destroyed in reverse order, so
 * it has to be declared before the rig. Further probes throw, switch something off or destroy
 * their own object, to show that the rest of the frame still runs as it should.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/EngineRig.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::Scene;
using testing_support::EngineRig;

namespace {

using Calls = std::vector<std::string>;

// Writes every engine call it gets as "<object>.<call>".
class Recorder : public Component {
public:
    explicit Recorder(Calls& calls) : calls_(calls) {}
    int fieldFromLayout = 0;
    // Starts at -1, which neither the default 0 nor the layout's 42 can be mistaken for, so a
    // set-up that never ran shows up as well.
    int fieldSeenAtSetUp = -1;

protected:
    void awake() override {
        // Copied at this very moment: a layout value assigned only after awake would leave 0 here.
        fieldSeenAtSetUp = fieldFromLayout;
        note("awake");
    }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onApplicationFocus(bool focused) override { note(focused ? "focus" : "blur"); }

private:
    void note(const char* call) { calls_.push_back(gameObject().name() + "." + call); }
    // One vector shared by the recorders of a test, which is what gives a single order across
    // several objects.
    Calls& calls_;
};

class Thrower : public Component {
protected:
    void update() override { throw std::runtime_error("boom"); }
};

// Switches itself or its object off in a per-frame call, then throws.
class Quitter : public Component {
public:
    bool late = false;  // in the call after the updates, else in the update
    bool wholeObject = false;

protected:
    void update() override {
        if (!late) quit();
    }
    void lateUpdate() override {
        if (late) quit();
    }

private:
    // Either switch takes effect before the exception leaves the hook, so the engine has to report
    // a failure of a component that is already off.
    void quit() {
        if (wholeObject) gameObject().setActive(false);
        else setEnabled(false);
        throw std::runtime_error("gone");
    }
};

// Destroys its own object while it is set up, as a second copy of a singleton does.
class SelfDestroying : public Component {
public:
    explicit SelfDestroying(Calls& calls) : calls_(calls) {}

protected:
    // start and update write a line only if the object lived on after this, so an empty vector is
    // the proof the test looks for.
    void awake() override { engine().destroy(gameObject()); }
    void start() override { calls_.push_back("started"); }
    void update() override { calls_.push_back("updated"); }

private:
    Calls& calls_;
};

// No per-frame work of its own.
class Idle : public Component {
protected:
    // start is not a per-frame call, so overriding it must not earn a slot on either per-frame
    // list.
    void start() override {}
};

// Per-frame work only after the updates.
class LateOnly : public Component {
protected:
    // The body can stay empty: overriding the hook is what puts the class on the list.
    void lateUpdate() override {}
};

// Inherits its per-frame work.
class DerivedRecorder : public Recorder {
public:
    using Recorder::Recorder;
};

// Disables another component from inside its own per-frame call.
class Disabler : public Component {
public:
    explicit Disabler(Calls& calls) : calls_(calls) {}
    // Null means nobody is disabled. The test sets it between frames, so the first frame runs
    // undisturbed.
    Component* target = nullptr;

protected:
    void update() override {
        // Written in the form Recorder uses, and before the target is touched, so the target's
        // "disable" line comes after it.
        calls_.push_back("Disabler.update");
        if (target) target->setEnabled(false);
    }

private:
    Calls& calls_;
};

// Drops the entries that contain the text anywhere, in the object's name as well as in the call,
// and keeps the order of the rest. The match minds upper and lower case: with "late", the entry
// "Late.update" stays and "Late.late" goes.
Calls without(const Calls& calls, const std::string& call) {
    Calls kept;
    for (const auto& c : calls)
        if (c.find(call) == std::string::npos) kept.push_back(c);
    return kept;
}

}  // namespace

TEST(ComponentLifecycle, SceneObjectsAreSetUpBeforeAnyStartsAndStartBeforeTheirFirstFrame) {
    Calls calls;  // outlives the engine, whose shutdown still reports
    EngineRig rig;
    rig.loadScene("S", [&](Scene& scene) {
        scene.createObject("A").addComponent<Recorder>(calls);
        scene.createObject("B").addComponent<Recorder>(calls);
    });
    // Set-up goes object by object, awake and enable together. No start is there yet, as that
    // waits for a frame.
    EXPECT_EQ(calls, (Calls{"A.awake", "A.enable", "B.awake", "B.enable"}));

    rig.frames(1);
    // Within the frame each kind of call is a pass over both objects, so B.start comes before
    // A.update and B.update before A.late.
    EXPECT_EQ(calls,
              (Calls{"A.awake", "A.enable", "B.awake", "B.enable", "A.start", "B.start", "A.update", "B.update", "A.late", "B.late"}));
}

TEST(ComponentLifecycle, SetUpInABuildSeesTheFieldValuesTheLayoutGaveAfterAdding) {
    Calls calls;  // outlives the engine, whose shutdown still reports
    EngineRig rig;
    Recorder* recorder = nullptr;
    rig.loadScene("S", [&](Scene& scene) {
        recorder = &scene.createObject("A").addComponent<Recorder>(calls);
        // Assigned after addComponent has returned. Set-up has to wait for the end of the build
        // callback, or awake would see 0 instead of 42.
        recorder->fieldFromLayout = 42;
    });
    EXPECT_EQ(recorder->fieldSeenAtSetUp, 42);
}

TEST(ComponentLifecycle, ComponentAddedAtRunTimeIsSetUpAtOnceAndStartsNextFrame) {
    Calls calls;  // outlives the engine, whose shutdown still reports
    EngineRig rig;
    // A frame goes by first, so the object below is added between frames and not from a scene's
    // build callback.
    rig.frames(1);
    rig.engine().createObject("Late").addComponent<Recorder>(calls);
    // Outside a build, addComponent itself runs awake and enable before it returns; only start is
    // left for the next frame.
    EXPECT_EQ(calls, (Calls{"Late.awake", "Late.enable"}));
    rig.frames(1);
    EXPECT_EQ(without(calls, "late"), (Calls{"Late.awake", "Late.enable", "Late.start", "Late.update"}));
}

TEST(ComponentLifecycle, InactiveObjectIsSetUpOnlyWhenFirstActivated) {
    Calls calls;  // outlives the engine, whose shutdown still reports
    EngineRig rig;
    GameObject* hidden = nullptr;
    rig.loadScene("S", [&](Scene& scene) {
        auto& parent = scene.createObject("Parent");
        hidden = &scene.createObject("Hidden", &parent);
        hidden->addComponent<Recorder>(calls);
        // Switched off after the component was added, yet nothing is recorded: set-up is due at
        // the end of the build, and by then the object is inactive.
        hidden->setActive(false);
    });
    rig.frames(3);
    EXPECT_TRUE(calls.empty());

    hidden->setActive(true);
    // The set-up that was put off happens inside setActive, without waiting for a frame.
    EXPECT_EQ(calls, (Calls{"Hidden.awake", "Hidden.enable"}));
    rig.frames(1);
    // Entries 0 and 1 are awake and enable, so index 2 is the first call the frame made.
    EXPECT_EQ(calls[2], "Hidden.start");

    calls.clear();
    hidden->setActive(false);
    rig.frames(2);
    // Switching off reports once, at the call; the two frames after it add nothing.
    EXPECT_EQ(calls, (Calls{"Hidden.disable"}));
}

TEST(ComponentLifecycle, DisablingStopsFrameCallsAndReEnablingDoesNotStartAgain) {
    Calls calls;  // outlives the engine, whose shutdown still reports
    EngineRig rig;
    Recorder* recorder = nullptr;
    rig.loadScene("S", [&](Scene& scene) { recorder = &scene.createObject("A").addComponent<Recorder>(calls); });
    rig.frames(1);
    // Emptied so that the lists compared below hold only what each switch causes.
    calls.clear();

    recorder->setEnabled(false);
    rig.frames(2);
    EXPECT_EQ(calls, (Calls{"A.disable"}));

    calls.clear();
    recorder->setEnabled(true);
    rig.frames(1);
    // There is no "A.start" between enable and update: a component that has started once goes
    // straight back to its per-frame calls.
    EXPECT_EQ(calls, (Calls{"A.enable", "A.update", "A.late"}));
}

TEST(ComponentLifecycle, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesWeakHandles) {
    Calls calls;  // outlives the engine, whose shutdown still reports
    EngineRig rig;
    GameObject* parent = nullptr;
    rig.loadScene("S", [&](Scene& scene) {
        parent = &scene.createObject("P");
        parent->addComponent<Recorder>(calls);
        scene.createObject("C", parent).addComponent<Recorder>(calls);
    });
    rig.frames(1);
    // The weak handles are taken while the objects exist. After the destruction the raw pointers
    // may no longer be used, but a Ref can still be asked and is then false.
    Ref<GameObject> parentRef(parent);
    Ref<GameObject> childRef(parent->findChild("C"));
    Ref<Recorder> childRecorder(childRef->getComponent<Recorder>());
    calls.clear();

    rig.engine().destroy(*parent);
    EXPECT_TRUE(parentRef);
    // The request alone changes nothing that can be seen: the child is still found until the frame
    // has run.
    EXPECT_EQ(rig.engine().find("C"), childRef.get());

    // Runs the update and late passes first and then takes the tree down from the top: the parent
    // gets its disable and destroy before the child gets its own.
    rig.frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childRecorder);
    // The frame in which destroy was asked still ran in full.
    EXPECT_EQ(calls, (Calls{"P.update", "C.update", "P.late", "C.late", "P.disable", "P.destroy", "C.disable", "C.destroy"}));
    EXPECT_EQ(rig.engine().find("C"), nullptr);

    calls.clear();
    rig.frames(2);
    EXPECT_TRUE(calls.empty());
}

TEST(ComponentLifecycle, DestroyingOneComponentLeavesItsObject) {
    Calls calls;  // outlives the engine, whose shutdown still reports
    EngineRig rig;
    GameObject* object = nullptr;
    rig.loadScene("S", [&](Scene& scene) {
        object = &scene.createObject("A");
        object->addComponent<Recorder>(calls);
    });
    Ref<GameObject> objectRef(object);
    // Passing the component and not the object limits the destruction to that component.
    rig.engine().destroy(*object->getComponent<Recorder>());
    rig.frames(1);
    EXPECT_TRUE(objectRef);
    EXPECT_EQ(object->getComponent<Recorder>(), nullptr);
    // Looks at the last entry only, because the frame's start and per-frame calls are recorded
    // before it.
    EXPECT_EQ(calls.back(), "A.destroy");
}

TEST(ComponentLifecycle, ObjectThatDestroysItselfDuringSetUpNeverStarts) {
    Calls calls;  // outlives the engine, whose shutdown still reports
    EngineRig rig;
    Ref<GameObject> ref;
    rig.loadScene("S", [&](Scene& scene) {
        auto& copy = scene.createObject("Copy");
        copy.addComponent<SelfDestroying>(calls);
        // The object still exists here although its component destroys it in awake, since awake
        // does not run before the build callback ends.
        ref = &copy;
    });
    EXPECT_FALSE(ref) << "gone before the scene's first frame";
    rig.frames(3);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(calls.empty());
}

TEST(ComponentLifecycle, FailingComponentIsLoggedAndTheOthersRunOn) {
    Calls calls;  // outlives the engine, whose shutdown still reports
    EngineRig rig;
    rig.loadScene("S", [&](Scene& scene) {
        // Created before "Good", so it fails earlier in the same pass. An exception that ended the
        // pass would leave "Good" without its update.
        scene.createObject("Bad").addComponent<Thrower>();
        scene.createObject("Good").addComponent<Recorder>(calls);
    });
    rig.frames(2);
    EXPECT_TRUE(rig.engine().log().contains("'Bad' failed in update: boom"));
    // Two updates in two frames: the failure costs the others neither the rest of that frame nor
    // the next one.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Good.update"), 2);
}

// Its slot on the per-frame list is empty by the time its failure is reported: the report
// names the component that was called, and the frame goes on.
TEST(ComponentLifecycle, AComponentThatSwitchesItselfOffThenThrowsIsReportedAndTheOthersRunOn) {
    // The four rows are the combinations of two choices: which pass fails, and whether the
    // component or its whole object is switched off.
    struct Case {
        bool late, wholeObject;
        const char* said;
    } cases[] = {{false, false, "'Quitter' failed in update: gone"},
                 {false, true, "'Quitter' failed in update: gone"},
                 {true, false, "'Quitter' failed in late update: gone"},
                 {true, true, "'Quitter' failed in late update: gone"}};
    for (const auto& c : cases) {
        // Rows share their message in pairs, so the trace adds what was switched off to tell them
        // apart.
        SCOPED_TRACE(c.said + std::string(c.wholeObject ? ", its object" : ", itself"));
        Calls calls;
        EngineRig rig;
        rig.loadScene("S", [&](Scene& scene) {
            auto& quitter = scene.createObject("Quitter").addComponent<Quitter>();
            // Set inside the build callback, and so before any per-frame call can read them.
            quitter.late = c.late;
            quitter.wholeObject = c.wholeObject;
            scene.createObject("Good").addComponent<Recorder>(calls);
        });
        rig.frames(2);
        EXPECT_TRUE(rig.engine().log().contains(c.said));
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Good.update"), 2);
        // Counting the late calls too shows that a failure in the update pass does not cost the
        // pass after it.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Good.late"), 2);
    }
}

TEST(ComponentLifecycle, FocusChangesReachActiveComponentsOnly) {
    Calls calls;  // outlives the engine, whose shutdown still reports
    EngineRig rig;
    GameObject* hidden = nullptr;
    rig.loadScene("S", [&](Scene& scene) {
        scene.createObject("Shown").addComponent<Recorder>(calls);
        hidden = &scene.createObject("Hidden");
        hidden->addComponent<Recorder>(calls);
    });
    rig.frames(1);
    hidden->setActive(false);
    // Throws away the "Hidden.disable" that setActive just recorded, along with the first frame's
    // calls.
    calls.clear();
    rig.engine().setFocus(false);
    rig.engine().setFocus(true);
    // Both changes are delivered inside setFocus, as no frame runs before this check.
    EXPECT_EQ(calls, (Calls{"Shown.blur", "Shown.focus"}));
}

TEST(ComponentLifecycle, OnlyClassesWithPerFrameWorkAreOnThePerFrameLists) {
    Calls calls;
    EngineRig rig;
    rig.loadScene("S", [&](Scene& scene) {
        for (int i = 0; i < 50; ++i) scene.createObject("idle" + std::to_string(i)).addComponent<Idle>();
        scene.createObject("A").addComponent<Recorder>(calls);
        scene.createObject("B").addComponent<DerivedRecorder>(calls);
        for (int i = 0; i < 4; ++i) scene.createObject("late" + std::to_string(i)).addComponent<LateOnly>();
    });
    // Checked before any frame has run, so the lists are filled by set-up. A and B make the 2
    // update slots; with the four LateOnly objects they make the 6 late ones, and the fifty Idle
    // objects are on neither. B counts although its class only inherits the hooks.
    EXPECT_EQ(rig.engine().updateSlots(), 2u);
    EXPECT_EQ(rig.engine().lateUpdateSlots(), 6u);
    rig.frames(1);
    EXPECT_EQ(without(without(calls, "awake"), "enable"), (Calls{"A.start", "B.start", "A.update", "B.update", "A.late", "B.late"}));
}

TEST(ComponentLifecycle, DisabledDuringAnotherUpdateIsSkippedThatFrameAndComesBackInItsPlace) {
    Calls calls;
    EngineRig rig;
    Disabler* disabler = nullptr;
    Recorder* last = nullptr;
    rig.loadScene("S", [&](Scene& scene) {
        scene.createObject("First").addComponent<Recorder>(calls);
        disabler = &scene.createObject("Disabler").addComponent<Disabler>(calls);
        last = &scene.createObject("Last").addComponent<Recorder>(calls);
    });
    rig.frames(1);
    calls.clear();
    // Set after the first frame, so that "Last" has already started when it is disabled.
    disabler->target = last;
    rig.frames(1);
    // "Last" comes after the Disabler in the pass, so it is switched off before its turn: its
    // disable is recorded in the middle of the pass and no "Last.update" follows.
    EXPECT_EQ(without(calls, "late"), (Calls{"First.update", "Disabler.update", "Last.disable"}));

    disabler->target = nullptr;
    // Re-enabled from the outside: it is called again, after the components before it.
    rig.engine().createObject("Newcomer").addComponent<Recorder>(calls);
    // "Newcomer" is already there at this point. If re-enabling put a component at the end of the
    // list, "Last.update" would follow "Newcomer.update" below.
    last->setEnabled(true);
    calls.clear();
    rig.frames(1);
    EXPECT_EQ(without(calls, "late"), (Calls{"Newcomer.start", "First.update", "Disabler.update", "Last.update", "Newcomer.update"}));
}
