#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/ModelData.h"

namespace engine {

class MeshRenderer;

// Plays a model's animations on the objects made from it: each channel moves, turns or
// scales its node's object, or sets the morph weights of its node's meshes, sampled at the
// frame's time (linear, or held for step channels); looping or held at its end. One
// animation plays at a time, or all of them together (`kAllClips`: motion split over
// several animations, a joint each, plays as one). A model that no animator drives (none
// with a controller on its object or above it) plays all of its animations, looping, from
// its start.
class AnimationPlayer : public Component {
public:
    static constexpr const char* kAllClips = "*";

    std::shared_ptr<const ModelData> model;
    // The object of each node of the model, as ModelLoader made them, and the mesh
    // renderers of each node's mesh.
    std::vector<Ref<GameObject>> nodes;
    std::vector<std::vector<Ref<MeshRenderer>>> meshes;
    bool loop = true;

    // False when the model has no animation of that name (nor any, for kAllClips).
    bool play(const std::string& name);
    void stop() { playing_.clear(); }
    bool isPlaying() const { return !playing_.empty(); }
    float time() const { return static_cast<float>(time_); }
    // The length of what plays, in seconds (the longest, when several play).
    float length() const;
    // Puts every animated object where the playing animations have it at this time (each
    // held at its end past it).
    void sample(double seconds);

protected:
    void start() override;
    void update() override;

private:
    bool drivenByAnimator() const;
    // As sample, each looping animation turning within its own length when `turning`.
    void place(double seconds, bool turning);
    std::vector<std::size_t> playing_;
    double time_ = 0;
};

}  // namespace engine
