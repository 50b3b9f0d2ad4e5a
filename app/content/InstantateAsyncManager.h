#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/storage/BundleLoad.h"

// Makes copies of a list of loaded objects under a parent, one a frame, with the parent
// hidden until the last is there. No road of the app reaches it.
class InstantateAsyncManager : public engine::Component {
public:
    static engine::Ref<InstantateAsyncManager> Instance;
    using Objects = std::vector<std::shared_ptr<const engine::LoadedAsset>>;

    static void InstanceAsync(Objects objects, engine::GameObject& self);
    engine::Task InstanceObjects(Objects objects, engine::Ref<engine::GameObject> self);

protected:
    void awake() override;
    void onDestroy() override;
};
