// The animator and the characters that drive it, on the real engine at 60 frames a second.
#include <gtest/gtest.h>

#include "app/audio/AudioList.h"
#include "app/viewers/AnimationEvents.h"
#include "app/viewers/BookTemplate_Manager.h"
#include "app/viewers/ObjCon.h"
#include "app/viewers/VectorAnim_Controll.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/platform/Input.h"
#include "engine/storage/Resources.h"
#include "engine/world/Camera.h"
#include "engine/core/InputLimits.h"
#include "engine/core/Log.h"
#include "engine/world/Animator.h"
#include "tests/support/EngineRig.h"

namespace {

using engine::AnimatorController;

// A character's controller: a standing state, the three idles, the scenario and the change,
// each of its own clip; `clips` clips in all.
std::shared_ptr<const AnimatorController> characterController() {
    std::string why;
    // The six states use five distinct clips, because idle_01 and idle_03 both play wave. The idle
    // timing tests count on that five, and the scenario test on the 1.5 seconds of stand, so a
    // change to the lengths or clips here moves their expected frames.
    auto controller = AnimatorController::parse(nlohmann::json::parse(R"({
        "default": "stand",
        "states": [
            {"name": "stand", "clip": "stand", "length": 1.5},
            {"name": "idle_01", "clip": "wave", "length": 0.5, "loop": false},
            {"name": "idle_02", "clip": "hop", "length": 0.5, "loop": false},
            {"name": "idle_03", "clip": "wave", "length": 0.5, "loop": false},
            {"name": "scenario", "clip": "talk", "length": 2, "loop": false, "events": [{"time": 1, "name": "ActivateEff"}]},
            {"name": "change", "clip": "spin", "length": 0.5, "loop": false}],
        "transitions": [
            {"trigger": "idle_01", "to": "idle_01"}, {"trigger": "idle_02", "to": "idle_02"},
            {"trigger": "idle_03", "to": "idle_03"}, {"trigger": "scenario", "to": "scenario"},
            {"trigger": "change", "to": "change"}]})"),
                                                why);
    EXPECT_TRUE(controller) << why;
    return controller;
}

TEST(AnimatorTest, TriggersMoveTheStateAtTheNextUpdateAndAStateThatDoesNotLoopGoesBack) {
    testing_support::EngineRig rig;
    auto& animator = rig.engine().createObject("Model").addComponent<engine::Animator>();
    animator.controller = characterController();
    // These reads come before any frame has run, so the animator has to answer from the
    // controller's default state instead of from a state it has entered.
    EXPECT_FLOAT_EQ(animator.currentStateLength(), 1.5f) << "before its first update, as good as in its default state";
    EXPECT_EQ(animator.playingClipCount(), 1);
    rig.frames(1);
    EXPECT_EQ(animator.currentState(), "stand");
    EXPECT_FLOAT_EQ(animator.currentStateLength(), 1.5f);
    EXPECT_EQ(animator.playingClipCount(), 1);
    // The clips are listed in the order the states first name them, and the wave that two states
    // share appears once.
    EXPECT_EQ(animator.clips(), (std::vector<std::string>{"stand", "wave", "hop", "talk", "spin"}));
    animator.SetTrigger("scenario");
    EXPECT_EQ(animator.currentState(), "stand") << "not before the animator's next update";
    rig.frames(1);
    EXPECT_EQ(animator.currentState(), "scenario");
    // The scenario lasts 2 seconds, which is 120 frames at 60 a second; 125 leaves a few to spare
    // for the return to the default.
    rig.frames(125);
    EXPECT_EQ(animator.currentState(), "stand") << "two seconds on, back to the default";
    // No transition names this trigger, so it must leave the state alone.
    animator.SetTrigger("nothing");
    rig.frames(1);
    EXPECT_EQ(animator.currentState(), "stand");
}

TEST(AnimatorTest, AStateThatPlaysWholeTakesTheTriggersSetMeanwhileAtItsEnd) {
    testing_support::EngineRig rig;
    auto& animator = rig.engine().createObject("Model").addComponent<engine::Animator>();
    std::string why;
    // Two transitions share the trigger wave but start from different states: from stand it leads
    // to wave, from spin to hop. The state reached therefore tells where the trigger was taken.
    // With no default named, the animator rests in the first state, stand.
    animator.controller = AnimatorController::parse(nlohmann::json::parse(R"({
        "states": [
            {"name": "stand", "length": 1},
            {"name": "spin", "length": 0.5, "loop": false, "interruptible": false, "next": "stand"},
            {"name": "wave", "length": 0.5, "loop": false},
            {"name": "hop", "length": 0.5, "loop": false}],
        "transitions": [{"trigger": "spin", "to": "spin"}, {"from": "stand", "trigger": "wave", "to": "wave"},
                        {"from": "spin", "trigger": "wave", "to": "hop"}]})"),
                                                    why);
    ASSERT_TRUE(animator.controller) << why;
    rig.frames(1);
    animator.SetTrigger("spin");
    rig.frames(1);
    ASSERT_EQ(animator.currentState(), "spin");
    animator.SetTrigger("wave");
    // 10 frames are well inside the spin's 30, so a spin cut short by the waiting trigger would
    // show here.
    rig.frames(10);
    EXPECT_EQ(animator.currentState(), "spin") << "not cut short";
    // With the frames before, about 36 have passed since the spin began. It has ended after 30,
    // and the hop, itself 30 frames long, is still playing.
    rig.frames(25);
    EXPECT_EQ(animator.currentState(), "hop") << "the wave, taken from the spin at its end";
    // The hop names no next state, so once its half second is over the animator goes back to
    // stand.
    rig.frames(31);
    EXPECT_EQ(animator.currentState(), "stand");
    // Without a trigger meanwhile, it goes on to its next state; one that leads nowhere from
    // it is dropped there.
    animator.SetTrigger("spin");
    // The first of these frames takes the trigger, so the spin is already under way when the next
    // trigger is set.
    rig.frames(2);
    animator.SetTrigger("nothing");
    rig.frames(30);
    EXPECT_EQ(animator.currentState(), "stand");
    // A second look a few frames later makes sure that the unmatched trigger was dropped and does
    // not take effect late.
    rig.frames(5);
    EXPECT_EQ(animator.currentState(), "stand");
}

TEST(AnimatorTest, AControllerThatDoesNotHoldTogetherIsRefusedWithAReason) {
    struct Case {
        const char* json;
        // Just a part of the reason is compared, so the wording around it may change, but the name
        // of the state, trigger or field at fault must stay in it.
        const char* reason;
    } cases[] = {{R"({"states": []})", "needs its states"},
                 {R"({"states": [{"clip": "x"}]})", "without a name"},
                 {R"({"default": "fly", "states": [{"name": "stand"}]})", "default state 'fly'"},
                 {R"({"states": [{"name": "stand"}], "transitions": [{"trigger": "go", "to": "away"}]})", "on 'go'"},
                 {R"({"states": [{"name": "stand", "events": [{"time": 1}]}]})", "needs its name and time"},
                 {R"({"states": [{"name": "spin", "loop": false, "interruptible": "no"}]})", "interruptible neither"},
                 // Fields of the wrong type are refused with their names, never thrown.
                 {R"({"states": [{"name": "stand", "loop": "yes"}]})", "\"loop\" is a text, not true or false"},
                 {R"({"states": [{"name": "stand", "length": "long"}]})", "\"length\" is a text, not a finite number"},
                 {R"({"states": [{"name": "stand", "length": 1e300}]})", "\"length\" is too large a number"},
                 {R"({"states": [{"name": "stand", "clip": 7}]})", "\"clip\" is a number, not a text"},
                 {R"({"states": [{"name": "stand", "events": [{"time": "now", "name": "go"}]}]})", "\"time\" is a text"},
                 {R"({"default": 1, "states": [{"name": "stand"}]})", "\"default\" is a number, not a text"},
                 {R"({"states": [{"name": "stand"}], "transitions": [{"trigger": ["go"], "to": "stand"}]})", "\"trigger\" is an array"},
                 {R"({"states": [{"name": "stand"}], "transitions": [7]})", "a transition is a number, not an object"}};
    // Each text is well-formed JSON, so nlohmann's parser accepts it and the refusal has to come
    // from AnimatorController::parse, which returns null and fills why. The length 1e300 fits a
    // double but not a float, which is why it is refused as too large.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(AnimatorController::parse(nlohmann::json::parse(c.json), why)) << c.json;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// A looping state far shorter than a frame, down to the smallest number a float holds:
// one update raises a bounded number of its events (the first ones due) and says so once,
// and the animator goes on updating.
TEST(AnimatorTest, AStateShorterThanAFrameRaisesABoundedNumberOfEventsInAnUpdate) {
    // The last length is the smallest positive float. The lengths are spliced in as text, so they
    // go through the same parsing as a controller from a file.
    for (const char* length : {"1e-9", "1e-30", "1.401298464324817e-45"}) {
        SCOPED_TRACE(length);
        testing_support::EngineRig rig;
        auto& animator = rig.engine().createObject("Model").addComponent<engine::Animator>();
        std::string why;
        animator.controller = AnimatorController::parse(nlohmann::json::parse(std::string(R"({"states": [{"name": "spin", "length": )") +
                                                                              length + R"(, "events": [{"time": 0, "name": "tick"}]}]})"),
                                                        why);
        ASSERT_TRUE(animator.controller) << why;
        // A length rounded down to zero would miss the point of the test, so it must still be
        // above zero after parsing.
        EXPECT_GT(animator.currentStateLength(), 0.0f);
        std::size_t heard = 0;
        animator.animationEvent.subscribe([&](const std::string&) { ++heard; });
        for (int update = 1; update <= 4; ++update) {
            // The count is taken afresh for each frame, because the bound holds for one update and
            // not for the total. At least one event must still come each time, which shows that
            // the animator has not stalled.
            std::size_t before = heard;
            rig.frames(1);
            EXPECT_GE(heard - before, 1u) << "update " << update;
            EXPECT_LE(heard - before, engine::limits::kAnimationEventsPerUpdate) << "update " << update;
        }
        int said = 0;
        // The whole log is searched after four updates, so a warning repeated in each of them
        // would be counted as 4.
        for (const auto& line : rig.engine().log().history()) said += line.text.find("turns faster than its events") != std::string::npos;
        EXPECT_EQ(said, 1) << "said once, not every frame";
        EXPECT_EQ(animator.currentState(), "spin");
    }
}

TEST(AnimatorTest, AStatesEventsAreRaisedAtTheirMomentsOnceAndEachTurnOfALoop) {
    testing_support::EngineRig rig;
    auto& animator = rig.engine().createObject("Model").addComponent<engine::Animator>();
    std::string why;
    animator.controller = AnimatorController::parse(nlohmann::json::parse(R"({
        "states": [
            {"name": "walk", "length": 1, "events": [{"time": 0.5, "name": "step"}]},
            {"name": "talk", "length": 2, "loop": false, "events": [{"time": 0, "name": "begin"}, {"time": 1.5, "name": "cheer"}]}],
        "transitions": [{"trigger": "talk", "to": "talk"}]})"),
                                                    why);
    ASSERT_TRUE(animator.controller) << why;
    std::vector<std::pair<int, std::string>> heard;
    int frame = 0;
    // The callback reads the loop's own counter, so each event is noted with the number of the
    // frame that raised it. The loops below therefore advance frame itself instead of a counter of
    // their own.
    animator.animationEvent.subscribe([&](const std::string& name) { heard.emplace_back(frame, name); });
    // 140 frames are 2.33 seconds. The step of the walk falls at 0.5 and 1.5 seconds, frames 30
    // and 90, and the third, at 2.5 seconds, lies outside.
    for (; frame < 140; ++frame) rig.frames(1);
    ASSERT_EQ(heard.size(), 2u) << "each turn of the looping walk: at 0.5 s and 1.5 s";
    EXPECT_NEAR(heard[0].first, 30, 1);
    EXPECT_NEAR(heard[1].first, 90, 1);
    heard.clear();
    animator.SetTrigger("talk");
    int talkFrom = frame;
    // 200 frames cover the talk's 120 and 80 of the walk after it. The cheer comes at 1.5 seconds,
    // frame 90, and the walk starts its turn afresh, so its step falls at 120 + 30 = 150. The next
    // one, at 210, lies outside.
    for (; frame < talkFrom + 200; ++frame) rig.frames(1);
    std::string said;
    for (const auto& [at, name] : heard) said += std::to_string(at - talkFrom) + " " + name + "; ";
    ASSERT_EQ(heard.size(), 3u) << "the talk's two once, then the walk's again: " << said;
    // The event at time 0 is raised in the very update that takes the trigger, so its frame is
    // compared exactly, while the others are allowed a frame either way.
    EXPECT_EQ(heard[0], std::make_pair(talkFrom, std::string("begin")));
    EXPECT_EQ(heard[1].second, "cheer");
    EXPECT_NEAR(heard[1].first - talkFrom, 90, 1);
    EXPECT_EQ(heard[2].second, "step");
    EXPECT_NEAR(heard[2].first - talkFrom, 120 + 30, 1);
}

// A book-template scene: its manager with a clip list, and a character whose first child
// holds the animator.
class Characters : public ::testing::Test {
protected:
    void SetUp() override {
        // The clips have to be loaded before the scene is built, because the builder looks up
        // BtnSnd among them.
        rig_.engine().resources().loadClips(std::string(NURA_ASSETS_DIR) + "/clips");
        rig_.loadScene("Book", [this](engine::Scene& scene) {
            auto& list = scene.createObject("Clips");
            list.setTag("AudioList");
            list.addComponent<AudioList>().audioClip = {scene.engine().resources().clip("BtnSnd")};
            auto& managerObject = scene.createObject("Manager");
            managerObject.setTag("ObjectManager");
            manager_ = &managerObject.addComponent<BookTemplate_Manager>();
            // One key is mapped, for the number 2 that the character gets below. Other keys stay
            // without a clip on purpose, so that a lookup that finds nothing can be tested too.
            manager_->soundNames = {{"scenario_2", "BtnSnd"}};
            auto& effect = scene.createObject("Effect");
            effect_ = &effect.addComponent<engine::Animator>();
            std::string why;
            // The effect rests in its first state, since no default is named, and leaves it just
            // for the trigger eff. Its state thus shows whether the manager set the effect off.
            effect_->controller = AnimatorController::parse(
                nlohmann::json::parse(
                    R"({"states": [{"name": "rest"}, {"name": "eff", "loop": false}], "transitions": [{"trigger": "eff", "to": "eff"}]})"),
                why);
            manager_->effectAnimator = effect_;
            auto& character = scene.createObject("Character");
            auto& model = scene.createObject("Model", &character);
            animator_ = &model.addComponent<engine::Animator>();
            animator_->controller = characterController();
            // The event receiver sits on the same object as the animator, where the test of the
            // scenario's event needs it.
            model.addComponent<AnimationEvents>();
            character_ = &character.addComponent<ObjCon>();
            character_->myNum = 2;
        });
        // One frame lets the components start, so that the character has found its animator and
        // its manager before a test uses them.
        rig_.frames(1);
    }
    // The frames at which the animator went into an idle state, over so many frames.
    std::vector<int> idleStarts(int frames, const std::function<void(int)>& each = nullptr) {
        std::vector<int> starts;
        // Starting from the current state keeps an idle that is already playing from being counted
        // as a new one.
        std::string last = animator_->currentState();
        for (int i = 0; i < frames; ++i) {
            // The callback runs before the frame, so a flag it sets at frame i is already seen by
            // the update of frame i.
            if (each) each(i);
            rig_.frames(1);
            const std::string& now = animator_->currentState();
            // A start is a change of state name to one that begins with idle_. The same idle
            // triggered again counts as long as another state shows in between, which the
            // half-second idles and the waits of several seconds ensure.
            if (now != last && now.rfind("idle_", 0) == 0) starts.push_back(i);
            last = now;
        }
        return starts;
    }

    testing_support::EngineRig rig_;
    BookTemplate_Manager* manager_ = nullptr;
    engine::Animator* effect_ = nullptr;
    engine::Animator* animator_ = nullptr;
    ObjCon* character_ = nullptr;
};

TEST_F(Characters, TheScenarioPlaysItsCharactersNarrationThenTheChildMayTapAndIdlesBegin) {
    EXPECT_EQ(character_->myAnimator.get(), animator_);
    EXPECT_EQ(character_->objMgr, manager_);
    auto sound = manager_->PlaySound("scenario_2", 0.9f);
    ASSERT_TRUE(sound);
    EXPECT_FLOAT_EQ(sound->volume, 0.9f);
    EXPECT_FALSE(manager_->PlaySound("scenario_0", 0.9f)) << "a key without a clip plays nothing";
    // The wait runs from this call: 1 + 88 = 89 frames are just short of the 90 that make 1.5
    // seconds, and 4 more pass it. The scenario itself lasts 2 seconds, so taps are allowed while
    // it is still playing.
    character_->ScenarioStart();
    rig_.frames(1);
    EXPECT_EQ(animator_->currentState(), "scenario");
    EXPECT_FALSE(manager_->isReadyToClick);
    // The wait is the state the animator was in when the trigger was set: standing, 1.5 s.
    rig_.frames(88);
    EXPECT_FALSE(manager_->isReadyToClick);
    rig_.frames(4);
    EXPECT_TRUE(manager_->isReadyToClick);
    EXPECT_TRUE(character_->isTaskRunning("IdleLoop"));
}

// Five clips in the controller: after each idle trigger the loop waits 5 seconds, then 3.
TEST_F(Characters, IdleTriggersComeThreeSecondsPlusTheControllersClipCountApart) {
    character_->WaitSeq();
    // 20 seconds are 1200 frames. The first idle comes at about frame 180 and the others 480
    // apart, at about 660 and 1140, so the run holds enough of them to measure the gaps.
    auto starts = idleStarts(60 * 20);
    ASSERT_GE(starts.size(), 2u);
    EXPECT_NEAR(starts[0], 3 * 60, 2) << "the first after three seconds";
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], (3 + 5) * 60, 2);
}

TEST_F(Characters, StoppingTheIdlesEndsTheLoopWithoutAnotherTrigger) {
    // Stopped during the three-second wait: within a frame, and no trigger.
    character_->WaitSeq();
    // The flag is true for frame 60 alone and false again at 61, so the loop has to look at it in
    // each frame of its first wait. The run goes on to 6 seconds, well past second 3, where the
    // trigger would have come.
    auto starts = idleStarts(60 * 6, [&](int frame) { character_->isStopIdle = frame == 60; });
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(character_->isTaskRunning("IdleLoop"));

    // Stopped during the wait after a trigger: at the first frame of the next three seconds.
    character_->isStopIdle = false;
    character_->WaitSeq();
    bool stopped = false;
    starts = idleStarts(60 * 12, [&](int frame) {
        // Frame 240 lies in the five-second wait after the first idle, at about frame 180. From
        // here the flag stays true, because the loop looks at it again at about frame 480, when
        // that wait is over. The next idle would have come at about 660, inside the 720 frames of
        // the run.
        if (frame == 4 * 60) character_->isStopIdle = stopped = true;
    });
    // Shows that the callback really reached its frame, since the single start counted below would
    // mean nothing without the stop.
    EXPECT_TRUE(stopped);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_FALSE(character_->isTaskRunning("IdleLoop"));
}

TEST_F(Characters, ACostumeChangeAndAnAnimationEventReachTheirAnimators) {
    character_->ChangeClothes();
    rig_.frames(1);
    EXPECT_EQ(animator_->currentState(), "change");
    // The handler is called directly here, apart from any clip, to test its way through the
    // manager to the effect's animator. The next test lets the animation raise it.
    animator_->getComponent<AnimationEvents>()->ActivateEff();
    rig_.frames(1);
    EXPECT_EQ(effect_->currentState(), "eff");
}

TEST_F(Characters, TheScenariosEventSetsOffTheManagersEffectAtItsMoment) {
    character_->ScenarioStart();
    // The scenario begins in the first of these frames and its event is due at 1 second, about 60
    // frames on. 55 frames are too early and 65 are enough.
    rig_.frames(55);
    EXPECT_EQ(effect_->currentState(), "rest");
    rig_.frames(10);
    EXPECT_EQ(effect_->currentState(), "eff") << "one second into the scenario";
}

// An orthographic main camera that shows 100 pixels a unit on the 720x1280 screen.
void addMainCamera(engine::Scene& scene) {
    auto& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setLocalPosition({0, 0, 10});
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.projection = engine::Camera3D::Projection::Orthographic;
    // The size is half the height of the view, so 12.8 units fill the 1280 pixels, which gives the
    // 100 pixels a unit that the tap positions rely on.
    camera.orthographicSize = 6.4f;
}

// The manager holds two characters on colliders, seen by an orthographic camera: Nuri on
// the left, Byeori on the right.
TEST(BookScene, TheFirstCharacterTellsAtStartAndATapLetsAnotherTellThenChangeClothes) {
    testing_support::EngineRig rig;
    BookTemplate_Manager* manager = nullptr;
    std::map<std::string, engine::Animator*> animators;
    rig.loadScene("Book", [&](engine::Scene& scene) {
        addMainCamera(scene);
        auto& managerObject = scene.createObject("Manager");
        managerObject.setTag("ObjectManager");
        manager = &managerObject.addComponent<BookTemplate_Manager>();
        for (auto [name, x] : {std::pair{"Nuri", -3.0f}, std::pair{"Byeori", 3.0f}}) {
            auto& character = scene.createObject(name);
            character.transform().setLocalPosition({x, 0, 0});
            character.addComponent<engine::BoxCollider2D>().size = {2, 2};
            auto& model = scene.createObject("Model", &character);
            animators[name] = &model.addComponent<engine::Animator>();
            animators[name]->controller = characterController();
            // The order matters: the first character in the list is the one that tells its story
            // at the start, so Nuri has to come before Byeori.
            manager->characters.emplace_back(&character.addComponent<ObjCon>());
        }
    });
    int told = 0, changed = 0;
    // The listener is added before any frame is run by the test, so Nuri's story at the start is
    // counted along with the later ones.
    rig.engine().trace().listen([&](const nlohmann::ordered_json& line) {
        told += line["event"] == "character" && line["does"] == "scenario";
        changed += line["event"] == "character" && line["does"] == "change";
    });
    // Down and Up get a frame each, so that a tap is seen as a press and then a release. A tap
    // therefore costs two frames of the timings below.
    auto tap = [&](engine::Vec2 at) {
        rig.engine().input().queuePointer(engine::PointerAction::Down, at);
        rig.frames(1);
        rig.engine().input().queuePointer(engine::PointerAction::Up, at);
        rig.frames(1);
    };
    // 100 pixels a unit: Nuri's middle at 60 pixels from the left, Byeori's at 660.
    const engine::Vec2 nuri{60, 640}, byeori{660, 640};
    rig.frames(2);
    EXPECT_EQ(animators["Nuri"]->currentState(), "scenario");
    EXPECT_FALSE(manager->isReadyToClick);
    tap(byeori);
    EXPECT_EQ(animators["Byeori"]->currentState(), "stand") << "no tap is taken while a story is told";
    // The wait is the 1.5 seconds of the standing state, 90 frames, as the story was triggered
    // from there.
    rig.frames(95);
    ASSERT_TRUE(manager->isReadyToClick);
    // This is the middle of the screen, x = 0 in the world. The colliders are 2 units wide around
    // -3 and 3, so they end at -2 and begin at 2, and the tap falls between them.
    tap({360, 640});
    EXPECT_TRUE(manager->isReadyToClick) << "a tap between the characters is nobody's";
    tap(byeori);
    EXPECT_EQ(animators["Byeori"]->currentState(), "scenario") << "its own story the first time";
    EXPECT_FALSE(manager->isReadyToClick);
    // Byeori's scenario lasts 120 frames, so it is still playing when the next tap comes. The
    // change of clothes has to cut into it, which the transition allows because it names no state
    // to start from.
    rig.frames(95);
    tap(byeori);
    EXPECT_EQ(animators["Byeori"]->currentState(), "change") << "after that, a change of clothes";
    // Unlike a story, a change of clothes does not close the characters to taps, so Nuri can be
    // tapped straight away.
    EXPECT_TRUE(manager->isReadyToClick);
    tap(nuri);
    EXPECT_EQ(animators["Nuri"]->currentState(), "change");
    // Nuri's story at the start and Byeori's at its first tap. Nuri's own tap gave a change at
    // once, so the story told at the start counts as its first.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(changed, 2);
}

}  // namespace

#include "engine/world/SpriteRenderer.h"
#include "engine/world/VectorAnimation.h"

namespace {

// A red ball on a 200 x 200 page, two seconds at 30 frames a second, with two sequences.
const char* kBall = R"({"v":"5.5.2","fr":30,"ip":0,"op":60,"w":200,"h":200,"nm":"ball","ddd":0,"assets":[],
 "layers":[{"ddd":0,"ind":1,"ty":4,"nm":"ball","sr":1,"ao":0,"ip":0,"op":60,"st":0,"bm":0,
   "ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[100,100,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},
   "shapes":[{"ty":"gr","nm":"g","it":[{"ty":"el","nm":"e","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[80,80]}},
     {"ty":"fl","nm":"f","c":{"a":0,"k":[1,0.2,0.2,1]},"o":{"a":0,"k":100}},
     {"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}]}],
 "markers":[{"tm":0,"cm":"idle_1","dr":29},{"tm":30,"cm":"play_1","dr":29}]})";

TEST(VectorClipTest, ItsMarkersAreItsSequencesAndItDrawsItsFrames) {
    std::string why;
    auto clip = engine::VectorClip::parse(kBall, "ball", why);
    ASSERT_TRUE(clip) << why;
    ASSERT_EQ(clip->sequences().size(), 2u);
    EXPECT_EQ(clip->sequences()[1].name, "play_1");
    EXPECT_EQ(clip->sequences()[1].start, 30);
    // A marker becomes a sequence from its start to its start plus its length: 30 + 29 = 59, the
    // last frame of the 60.
    EXPECT_EQ(clip->sequences()[1].end, 59);
    EXPECT_EQ(clip->width(), 200);
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint32_t> scratch;
    clip->draw(10, rgba, scratch);
    ASSERT_EQ(rgba.size(), 200u * 200 * 4);
    // The pixels lie row by row, four bytes each, so row 100, column 100 starts at (100 * 200 +
    // 100) * 4 = 80400. That is the middle of the ball, whose fill of 1, 0.2, 0.2 is about 255,
    // 51, 51 in bytes; the wide bounds leave room for rounding.
    const std::uint8_t* centre = &rgba[(100 * 200 + 100) * 4];
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 100);
    EXPECT_EQ(centre[3], 255);
    // Byte 3 is the alpha of the first pixel. The ball is 80 wide in the middle of the 200, so it
    // does not reach the corner.
    EXPECT_EQ(rgba[3], 0) << "the corner is clear";
    EXPECT_FALSE(engine::VectorClip::parse("{\"v\": 1}", "nothing", why));
    EXPECT_FALSE(why.empty());
}

TEST(VectorCharacter, ATapOnCollectPlaysItsPlaySequenceOnceAndOnlyFromIdle) {
    testing_support::EngineRig rig;
    engine::VectorAnimationPlayer* player = nullptr;
    rig.loadScene("Book", [&](engine::Scene& scene) {
        addMainCamera(scene);
        auto& character = scene.createObject("Character");
        character.setTag("COLLECT");
        character.addComponent<engine::BoxCollider2D>().size = {2, 2};
        character.addComponent<engine::SpriteRenderer>();
        player = &character.addComponent<engine::VectorAnimationPlayer>();
        std::string why;
        player->clip = engine::VectorClip::parse(kBall, "ball", why);
        character.addComponent<VectorAnim_Controll>();
    });
    // The component starts in this frame and sets the idle going, so there is a sequence to look
    // at below.
    rig.frames(1);
    auto tap = [&](engine::Vec2 at) {
        rig.engine().input().queuePointer(engine::PointerAction::Down, at);
        rig.frames(1);
        rig.engine().input().queuePointer(engine::PointerAction::Up, at);
        rig.frames(1);
    };
    ASSERT_NE(player->currentSequence(), nullptr);
    EXPECT_EQ(player->currentSequence()->name, "idle_1");
    EXPECT_TRUE(player->getComponent<engine::SpriteRenderer>()->sprite) << "drawn as a picture in the world";
    // 90 frames are 1.5 seconds, longer than the idle's 30 clip frames at 30 a second, so by now
    // it must have begun again.
    rig.frames(90);
    EXPECT_EQ(player->currentSequence()->name, "idle_1") << "the idle loops";
    EXPECT_TRUE(player->isPlaying());
    // At 100 pixels a unit this is the point (-2.6, -5.4), outside the collider's square of 2 by 2
    // around the origin. The tap at 360, 640 further down hits its middle.
    tap({100, 100});
    EXPECT_EQ(player->currentSequence()->name, "idle_1") << "a tap off the character does nothing";
    tap({360, 640});
    EXPECT_EQ(player->currentSequence()->name, "play_1");
    rig.frames(10);
    // The clip's frame is kept to tell going on from starting again: a restart would put the play
    // back to frame 30, below the value read here.
    int frame = player->frame();
    tap({360, 640});
    EXPECT_EQ(player->currentSequence()->name, "play_1");
    EXPECT_GT(player->frame(), frame) << "a tap during the play goes unheard: it does not start again";
    // Together with the frames already run, these go past the one second of the play, so the idle
    // has taken over again.
    rig.frames(60);
    EXPECT_EQ(player->currentSequence()->name, "idle_1") << "back to the idle at its end";
    tap({360, 640});
    EXPECT_EQ(player->currentSequence()->name, "play_1") << "and it plays again";
}

TEST(VectorCharacter, AClipWithoutTheMarkersLoopsWholeAsItsIdleAndSaysSo) {
    testing_support::EngineRig rig;
    std::vector<std::string> warnings;
    // The listener is set up before the scene is loaded, because the warning comes while the
    // component starts.
    rig.engine().trace().listen([&](const nlohmann::ordered_json& line) {
        if (line["event"] == "log" && line["level"] == "warning") warnings.push_back(line["text"]);
    });
    std::string ball = kBall;
    // Cuts the markers off the end of the clip along with the closing brace, which is put back
    // below. If the text were not found, erase would throw std::out_of_range, so an edit to
    // kBall's layout shows up here.
    ball.erase(ball.find(",\n \"markers\""), std::string::npos);
    ball += "}";
    engine::VectorAnimationPlayer* player = nullptr;
    rig.loadScene("Book", [&](engine::Scene& scene) {
        addMainCamera(scene);
        auto& character = scene.createObject("Character");
        character.setTag("COLLECT");
        character.addComponent<engine::BoxCollider2D>().size = {2, 2};
        character.addComponent<engine::SpriteRenderer>();
        player = &character.addComponent<engine::VectorAnimationPlayer>();
        std::string why;
        player->clip = engine::VectorClip::parse(ball, "ball", why);
        EXPECT_TRUE(player->clip) << why;
        character.addComponent<VectorAnim_Controll>();
    });
    rig.frames(1);
    // Stops the test here if the clip was not parsed, since the lines below reach through the
    // pointer.
    ASSERT_TRUE(player->clip);
    EXPECT_TRUE(player->clip->sequences().empty());
    EXPECT_TRUE(player->isPlaying());
    // The index -1 means that no named sequence is selected; isPlaying tells apart whether the
    // timeline is running.
    EXPECT_EQ(player->currentSequenceIndex(), -1) << "its whole timeline";
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("no sequence 'idle_1'"), std::string::npos) << warnings[0];
    // 150 frames are 2.5 seconds, more than the 2 seconds of the whole timeline, so it can be
    // playing still just because it loops.
    rig.frames(150);
    EXPECT_TRUE(player->isPlaying()) << "it loops";
    // The tap lands in the middle of the collider, so the index that stays at -1 is due to the
    // missing play sequence and not to a miss.
    rig.engine().input().queuePointer(engine::PointerAction::Down, {360, 640});
    rig.frames(1);
    rig.engine().input().queuePointer(engine::PointerAction::Up, {360, 640});
    rig.frames(1);
    EXPECT_EQ(player->currentSequenceIndex(), -1) << "a tap has nothing to play";
}

}  // namespace
