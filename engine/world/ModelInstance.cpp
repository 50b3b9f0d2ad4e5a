#include "engine/world/ModelInstance.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/world/ModelLoader.h"

namespace engine {

void ModelInstance::awake() {
    if (!model) return;
    // What its reading left out is said where it is shown, once.
    for (const auto& warning : model->warnings) engine().log().warning("model of '" + gameObject().name() + "': " + warning);
    ModelLoader::instantiate(engine(), model, &gameObject());
}

}  // namespace engine
