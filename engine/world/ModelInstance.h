#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/ModelData.h"

namespace engine {

// A model placed by a saved object tree: when set up, the model's objects are made under
// this one (ModelLoader), once.
class ModelInstance : public Component {
public:
    std::shared_ptr<const ModelData> model;

protected:
    void awake() override;
};

}  // namespace engine
