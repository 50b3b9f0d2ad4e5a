#include "engine/world/ModelInstance.h"

#include "engine/core/GameObject.h"
#include "engine/world/ModelLoader.h"

namespace engine {

void ModelInstance::awake() {
    if (model) ModelLoader::instantiate(engine(), model, &gameObject());
}

}  // namespace engine
