/*
 * Plays a character's part as a chain of tasks. ScenarioStart() asks the manager for the narration
 * and triggers the scenario animation, PlayAnimator() waits and then calls WaitSeq(), and that
 * reopens the manager to taps and starts the endless IdleLoop().
 */
#include "app/viewers/ObjCon.h"

#include <algorithm>

#include "app/viewers/BookTemplate_Manager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void ObjCon::awake() {
    objMgr = BookTemplate_Manager::find(engine());
    if (!gameObject().children().empty()) myAnimator = gameObject().children().front()->getComponent<engine::Animator>();
}

void ObjCon::ScenarioStart() {
    // The character's number picks its narration; one outside the four has none.
    if (objMgr && myNum >= 0 && myNum < static_cast<int>(soundNames.size()))
        objMgr->PlaySound(soundNames[static_cast<std::size_t>(myNum)], 0.9f);
    else engine().log().warning("character " + std::to_string(myNum) + " has no narration");
    // The task may outlast the character, so the callback holds a Ref and tests it before use.
    engine::Ref<ObjCon> self(this);
    startTask(PlayAnimator("scenario", [self] {
        if (self) self->WaitSeq();
    }));
}

engine::Task ObjCon::PlayAnimator(std::string str, std::function<void()> action) {
    if (!myAnimator) co_return;
    myAnimator->SetTrigger(str);
    engine().log().info("clips playing: " + std::to_string(myAnimator->playingClipCount(0)));
    // The state it is in now: the switch comes at the animator's next update.
    co_await engine::seconds(myAnimator->currentStateLength(0));
    if (action) action();
}

void ObjCon::WaitSeq() {
    if (objMgr) {
        objMgr->isReadyToClick = true;
        objMgr->TweenEventActive();
    }
    startTask("IdleLoop", IdleLoop());
}

engine::Task ObjCon::IdleLoop() {
    for (;;) {
        // Three seconds are counted frame by frame instead of in one wait, so isStopIdle is
        // noticed within a frame.
        for (double waited = 0; waited < 3; waited += engine().time().deltaTime()) {
            if (isStopIdle) co_return;
            co_await engine::nextFrame();
        }
        if (isStopIdle || !myAnimator) co_return;
        // 0, 1 or 2, each as likely.
        auto r = std::min<std::size_t>(2, static_cast<std::size_t>(engine().randomRange(0, 3)));
        // r stays within 0 to 2 because entries 3 and 4 are "scenario" and "change"; r = 1, for
        // example, triggers "idle_02".
        myAnimator->SetTrigger(animNames[r]);
        co_await engine::seconds(static_cast<double>(myAnimator->clips().size()));
    }
}

void ObjCon::ChangeClothes() {
    if (myAnimator) myAnimator->SetTrigger("change");
}
