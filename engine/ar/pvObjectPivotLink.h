#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/storage/Resources.h"

namespace engine {

// One page target: the object shown on the page while it is found, the page's trained
// classifier as bytes, and the printed picture's real width.
struct pvObjectPivotLink {
    Ref<GameObject> ScenePivot;
    TextAssetPtr Classifier;
    int MarkerIndex = 0;
    float ObjectRealWidth = 1;
};

}  // namespace engine
