/*
 * Keeps the first poses of the two rigs, camera_H and camera_V, and brings them back, either at
 * once in ResetCamera or with tweens in turnBack. There each rig lowers its own flag when it is
 * back, and the one that finds both flags down ends the reset. ResetAR also scales the model back,
 * while Test ends with a log line in place of a callback.
 */
#include "app/viewers/Ar_Manager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace {
bool isZero(engine::Quat q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0; }
}  // namespace

Ar_Manager* Ar_Manager::find(engine::Engine& engine) {
    // Several objects may carry the tag, so the search goes on until one of them holds an
    // Ar_Manager.
    for (engine::GameObject* holder : engine.findAllWithTag("ObjectManager"))
        if (auto* manager = holder->getComponent<Ar_Manager>()) return manager;
    return nullptr;
}

void Ar_Manager::start() {
    // A pose nobody recorded is a zero quaternion, which is no rotation at all: the rig's own
    // pose at the start is where it goes back to.
    if (camera_V && isZero(first_rotation_V)) {
        first_position_V = camera_V->transform().position();
        first_rotation_V = camera_V->transform().rotation();
    }
    // A set init_H means that the H rig's control has already handed over its pose, which must not
    // be replaced by one read later.
    if (camera_H && !init_H && isZero(first_rotation_H)) {
        first_position_H = camera_H->transform().position();
        first_rotation_H = camera_H->transform().rotation();
    }
}

engine::GameObject* Ar_Manager::model() const { return engine().findWithTag("Obj3D"); }

void Ar_Manager::turnBack(std::function<void()> whenBothDone, const char* doneLine) {
    // This holds back the H control's input while the rigs turn; turnBack itself does not set it
    // to true again.
    isUserControll = false;
    engine().log().info("ResetAR!!!");
    // Both flags must be up before either rig reports back. If H is missing, hBack runs at once
    // and has to find reset_V still up, or the reset would end before V is back.
    reset_H = reset_V = true;
    engine::Ref<Ar_Manager> self(this);
    // Whichever rig comes back last ends the reset; a rig that is not there is back at once.
    auto endIfBothBack = [self, whenBothDone, doneLine] {
        if (!self || self->reset_H || self->reset_V) return;
        if (doneLine) self->engine().log().info(doneLine);
        if (whenBothDone) whenBothDone();
    };
    auto hBack = [self, endIfBothBack] {
        if (!self) return;
        self->placeRig(self->camera_H.get(), self->first_position_H, self->first_rotation_H);
        self->reset_H = false;
        endIfBothBack();
    };
    auto vBack = [self, endIfBothBack] {
        if (!self) return;
        self->placeRig(self->camera_V.get(), self->first_position_V, self->first_rotation_V);
        self->reset_V = false;
        endIfBothBack();
    };
    // H takes 0.99 s and V takes 1 s, so with both present V is normally the one that ends the
    // reset.
    if (camera_H)
        engine().tweens().rotateTo(*camera_H, first_rotation_H.toEuler(), 0.99f).setEase(engine::Ease::Linear).setOnComplete(hBack);
    if (camera_V)
        engine().tweens().rotateTo(*camera_V, first_rotation_V.toEuler(), 1.0f).setEase(engine::Ease::Linear).setOnComplete(vBack);
    // With neither rig there, the callback runs before turnBack returns.
    if (!camera_H) hBack();
    if (!camera_V) vBack();
}

// Sets the exact first pose once a rig's turn is over. The tweens bring back only the rotation, so
// the position is restored here.
void Ar_Manager::placeRig(engine::GameObject* rig, engine::Vec3 position, engine::Quat rotation) {
    if (!rig) return;
    engine().log().info("Complete Rotate");
    rig->transform().setPosition(position);
    rig->transform().setRotation(rotation);
}

void Ar_Manager::ResetAR(std::function<void()> callBack) {
    // The callback waits for the rigs alone: the model's scaling has its own 0.9 s tween and does
    // not touch the reset flags.
    turnBack(std::move(callBack), nullptr);
    engine::Ref<Ar_Manager> self(this);
    // Without the model's object there is nothing to scale back.
    if (engine::GameObject* obj = model())
        engine().tweens().scale(*obj, {1, 1, 1}, 0.9f).setEase(engine::Ease::Linear).setOnComplete([self] {
            if (self) self->engine().log().info("Complete Zoom");
        });
}

void Ar_Manager::Test() { turnBack(nullptr, "Complete Reset"); }

// Puts the field of view, both rigs and the model's scale back in one step, without tweens,
// callback or change to the reset flags.
void Ar_Manager::ResetCamera() {
    if (camera3D) camera3D->fieldOfView = 50;
    if (camera_H) {
        camera_H->transform().setPosition(first_position_H);
        camera_H->transform().setRotation(first_rotation_H);
    }
    if (camera_V) {
        camera_V->transform().setPosition(first_position_V);
        camera_V->transform().setRotation(first_rotation_V);
    }
    if (engine::GameObject* obj = model()) obj->transform().setLocalScale({1, 1, 1});
}
