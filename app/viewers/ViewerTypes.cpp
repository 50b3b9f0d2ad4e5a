/*
 * Fills the table that ties names in content data to the viewers' C++ types. Each `add` names a
 * component, and the calls chained to it name the members that data may set and the functions that
 * may be called. The strings are the contract with existing bundles: a C++ member can be renamed
 * freely as long as its string stays. Most operations only pass the call on, while "ResetAR" also
 * joins the manager to the sound and the zoom.
 */
#include "app/viewers/ViewerTypes.h"

#include "app/audio/TapSound.h"
#include "app/viewers/AnimationEvents.h"
#include "app/viewers/ArX_Controll.h"
#include "app/viewers/ArY_Controll.h"
#include "app/viewers/Ar_Manager.h"
#include "app/viewers/BookTemplate_Manager.h"
#include "app/viewers/ObjCon.h"
#include "app/viewers/TurnHint.h"
#include "app/viewers/VectorAnim_Controll.h"
#include "app/viewers/Zoom_Controll.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Engine.h"

namespace {
// The zoom comes back as long as the rigs take to turn back.
constexpr float kZoomBackSeconds = 1.0f;
}  // namespace

void registerViewerTypes(engine::ComponentTypes& types) {
    // Each operation receives its component as an argument and captures nothing, so one
    // registration serves every instance.
    types.add<Ar_Manager>("Ar_Manager")
        .field("isUserControll", &Ar_Manager::isUserControll)
        .field("camera_H", &Ar_Manager::camera_H)
        .field("camera_V", &Ar_Manager::camera_V)
        .field("camera3D", &Ar_Manager::camera3D)
        .field("contents", &Ar_Manager::contents)
        .operation("ResetAR",
                   [](Ar_Manager& m) {
                       // The reset finishes later, when the manager may be gone with its scene;
                       // the callback tests this reference before using it.
                       engine::Ref<Ar_Manager> self(&m);
                       // A reset from a button clicks, brings back the view the screen opened
                       // with (the turn and the zoom), and gives the model back to the child once done.
                       TapSound::play(m.engine());
                       // `Zoom_Controll` heeds the same state: its pinch step does nothing while
                       // `IsUserControll()` is false.
                       m.ResetAR([self] {
                           if (self) self->IsUserControll(true);
                       });
                       // Started beside the turn and not from its callback, so that both run over
                       // the same second. A scene without a zoom just skips it.
                       if (auto* zoom = m.engine().findComponent<Zoom_Controll>()) zoom->ZoomBack(kZoomBackSeconds);
                   })
        .operation("Test", [](Ar_Manager& m) { m.Test(); })
        .operation("ResetCamera", [](Ar_Manager& m) { m.ResetCamera(); });
    // Only data is registered here, so a button has no operation of this manager to call by name.
    types.add<BookTemplate_Manager>("BookTemplate_Manager")
        .field("isReadyToClick", &BookTemplate_Manager::isReadyToClick)
        .field("soundNames", &BookTemplate_Manager::soundNames)
        .field("effectAnimator", &BookTemplate_Manager::effectAnimator)
        .field("audioList", &BookTemplate_Manager::audioList)
        .field("characters", &BookTemplate_Manager::characters)
        .field("captions", &BookTemplate_Manager::captions)
        .field("captionText", &BookTemplate_Manager::captionText);
    types.add<ObjCon>("ObjCon")
        .field("isStopIdle", &ObjCon::isStopIdle)
        .field("myNum", &ObjCon::myNum)
        .operation("ScenarioStart", [](ObjCon& o) { o.ScenarioStart(); })
        .operation("ChangeClothes", [](ObjCon& o) { o.ChangeClothes(); });
    types.add<AnimationEvents>("AnimationEvents").operation("ActivateEff", [](AnimationEvents& a) { a.ActivateEff(); });
    // Registered by name alone: a bundle can hold one, but there is no field for it to fill.
    types.add<VectorAnim_Controll>("VectorAnim_Controll");
    types.add<ArX_Controll>("ArX_Controll")
        .field("minClamp", &ArX_Controll::minClamp)
        .field("maxClamp", &ArX_Controll::maxClamp)
        .field("sensitivityX", &ArX_Controll::sensitivityX)
        .field("sensitivityY", &ArX_Controll::sensitivityY);
    types.add<ArY_Controll>("ArY_Controll").field("ySpeed", &ArY_Controll::ySpeed);
    // `Target` is left out because `start` overwrites it with the camera's own view. `steady` is
    // read once, also in `start`, so it must be filled before that; objects added to it afterwards
    // are not kept steady.
    types.add<Zoom_Controll>("Zoom_Controll")
        .field("IgnoreGuiFingers", &Zoom_Controll::IgnoreGuiFingers)
        .field("RequiredFingerCount", &Zoom_Controll::RequiredFingerCount)
        .field("WheelSensitivity", &Zoom_Controll::WheelSensitivity)
        .field("Camera", &Zoom_Controll::Camera)
        .field("Minimum", &Zoom_Controll::Minimum)
        .field("Maximum", &Zoom_Controll::Maximum)
        .field("Dampening", &Zoom_Controll::Dampening)
        .field("steady", &Zoom_Controll::steady);
    types.add<TurnHint>("TurnHint");
}
