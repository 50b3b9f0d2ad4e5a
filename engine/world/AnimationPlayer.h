#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/ModelData.h"

namespace engine {

// Plays a model's animations on the objects made from it: each channel moves, turns or
// scales its node's object, sampled at the frame's time (linear, or held for step
// channels); looping or held at its end.
class AnimationPlayer : public Component {
public:
    std::shared_ptr<const ModelData> model;
    // The object of each node of the model, as ModelLoader made them.
    std::vector<Ref<GameObject>> nodes;
    bool loop = true;

    // False when the model has no animation of that name.
    bool play(const std::string& name);
    void stop() { playing_ = -1; }
    bool isPlaying() const { return playing_ >= 0; }
    float time() const { return time_; }
    // Puts every animated object where the playing animation has it at this time.
    void sample(float seconds);

protected:
    void update() override;

private:
    int playing_ = -1;
    float time_ = 0;
};

}  // namespace engine
