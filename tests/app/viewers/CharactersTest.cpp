// The animator and the characters that drive it, on the real engine at 60 frames a second.
#include <gtest/gtest.h>

#include "app/audio/AudioList.h"
#include "app/viewers/AnimationEvents.h"
#include "app/viewers/BookTemplate_Manager.h"
#include "app/viewers/ObjCon.h"
#include "engine/storage/Resources.h"
#include "engine/world/Animator.h"
#include "tests/support/EngineRig.h"

namespace {

using engine::AnimatorController;

// A character's controller: a standing state, the three idles, the scenario and the change,
// each of its own clip; `clips` clips in all.
std::shared_ptr<const AnimatorController> characterController() {
    std::string why;
    auto controller = AnimatorController::parse(nlohmann::json::parse(R"({
        "default": "stand",
        "states": [
            {"name": "stand", "clip": "stand", "length": 1.5},
            {"name": "idle_01", "clip": "wave", "length": 0.5, "loop": false},
            {"name": "idle_02", "clip": "hop", "length": 0.5, "loop": false},
            {"name": "idle_03", "clip": "wave", "length": 0.5, "loop": false},
            {"name": "scenario", "clip": "talk", "length": 2, "loop": false},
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
    rig.frames(1);
    EXPECT_EQ(animator.currentState(), "stand");
    EXPECT_FLOAT_EQ(animator.currentStateLength(), 1.5f);
    EXPECT_EQ(animator.playingClipCount(), 1);
    EXPECT_EQ(animator.clips(), (std::vector<std::string>{"stand", "wave", "hop", "talk", "spin"}));
    animator.SetTrigger("scenario");
    EXPECT_EQ(animator.currentState(), "stand") << "not before the animator's next update";
    rig.frames(1);
    EXPECT_EQ(animator.currentState(), "scenario");
    rig.frames(125);
    EXPECT_EQ(animator.currentState(), "stand") << "two seconds on, back to the default";
    animator.SetTrigger("nothing");
    rig.frames(1);
    EXPECT_EQ(animator.currentState(), "stand");
}

TEST(AnimatorTest, AControllerThatDoesNotHoldTogetherIsRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {{R"({"states": []})", "needs its states"},
                 {R"({"states": [{"clip": "x"}]})", "without a name"},
                 {R"({"default": "fly", "states": [{"name": "stand"}]})", "default state 'fly'"},
                 {R"({"states": [{"name": "stand"}], "transitions": [{"trigger": "go", "to": "away"}]})", "on 'go'"}};
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(AnimatorController::parse(nlohmann::json::parse(c.json), why)) << c.json;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// A book-template scene: its manager with a clip list, and a character whose first child
// holds the animator.
class Characters : public ::testing::Test {
protected:
    void SetUp() override {
        rig_.engine().resources().loadClips(std::string(NURA_ASSETS_DIR) + "/clips");
        rig_.loadScene("Book", [this](engine::Scene& scene) {
            auto& list = scene.createObject("Clips");
            list.setTag("AudioList");
            list.addComponent<AudioList>().audioClip = {scene.engine().resources().clip("BtnSnd")};
            auto& managerObject = scene.createObject("Manager");
            managerObject.setTag("ObjectManager");
            manager_ = &managerObject.addComponent<BookTemplate_Manager>();
            manager_->soundNames = {{"scenario_2", "BtnSnd"}};
            auto& effect = scene.createObject("Effect");
            effect_ = &effect.addComponent<engine::Animator>();
            std::string why;
            effect_->controller = AnimatorController::parse(nlohmann::json::parse(
                R"({"states": [{"name": "rest"}, {"name": "eff", "loop": false}], "transitions": [{"trigger": "eff", "to": "eff"}]})"),
                                                            why);
            manager_->effectAnimator = effect_;
            auto& character = scene.createObject("Character");
            auto& model = scene.createObject("Model", &character);
            animator_ = &model.addComponent<engine::Animator>();
            animator_->controller = characterController();
            model.addComponent<AnimationEvents>();
            character_ = &character.addComponent<ObjCon>();
            character_->myNum = 2;
        });
        rig_.frames(1);
    }
    // The frames at which the animator went into an idle state, over so many frames.
    std::vector<int> idleStarts(int frames, const std::function<void(int)>& each = nullptr) {
        std::vector<int> starts;
        std::string last = animator_->currentState();
        for (int i = 0; i < frames; ++i) {
            if (each) each(i);
            rig_.frames(1);
            const std::string& now = animator_->currentState();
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
    auto starts = idleStarts(60 * 20);
    ASSERT_GE(starts.size(), 2u);
    EXPECT_NEAR(starts[0], 3 * 60, 2) << "the first after three seconds";
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], (3 + 5) * 60, 2);
}

TEST_F(Characters, StoppingTheIdlesEndsTheLoopWithoutAnotherTrigger) {
    // Stopped during the three-second wait: within a frame, and no trigger.
    character_->WaitSeq();
    auto starts = idleStarts(60 * 6, [&](int frame) { character_->isStopIdle = frame == 60; });
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(character_->isTaskRunning("IdleLoop"));

    // Stopped during the wait after a trigger: at the first frame of the next three seconds.
    character_->isStopIdle = false;
    character_->WaitSeq();
    bool stopped = false;
    starts = idleStarts(60 * 12, [&](int frame) {
        if (frame == 4 * 60) character_->isStopIdle = stopped = true;
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_FALSE(character_->isTaskRunning("IdleLoop"));
}

TEST_F(Characters, ACostumeChangeAndAnAnimationEventReachTheirAnimators) {
    character_->ChangeClothes();
    rig_.frames(1);
    EXPECT_EQ(animator_->currentState(), "change");
    animator_->getComponent<AnimationEvents>()->ActivateEff();
    rig_.frames(1);
    EXPECT_EQ(effect_->currentState(), "eff");
}

}  // namespace
