#include "engine/world/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
using Channel = ModelData::Channel;

// The channel's value at a time: between the two keys around it.
glm::vec4 valueAt(const Channel& channel, float t) {
    const auto& times = channel.times;
    if (t <= times.front()) return channel.values.front();
    if (t >= times.back()) return channel.values.back();
    auto next = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    std::size_t previous = next - 1;
    if (channel.step) return channel.values[previous];
    float span = times[next] - times[previous];
    float f = span > 0 ? (t - times[previous]) / span : 0;
    const glm::vec4& a = channel.values[previous];
    const glm::vec4& b = channel.values[next];
    if (channel.path != Channel::Path::Rotation) return a + (b - a) * f;
    glm::quat q = glm::slerp(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), f);
    return {q.x, q.y, q.z, q.w};
}
}  // namespace

bool AnimationPlayer::play(const std::string& name) {
    if (!model) return false;
    for (std::size_t i = 0; i < model->animations.size(); ++i)
        if (model->animations[i].name == name) {
            playing_ = static_cast<int>(i);
            time_ = 0;
            sample(0);
            return true;
        }
    return false;
}

void AnimationPlayer::update() {
    if (playing_ < 0 || !model) return;
    engine().requestFrame();
    time_ += engine().time().deltaTime();
    float length = model->animations[static_cast<std::size_t>(playing_)].length;
    if (length > 0 && time_ > length) time_ = loop ? std::fmod(time_, length) : length;
    sample(time_);
}

void AnimationPlayer::sample(float seconds) {
    if (playing_ < 0 || !model) return;
    for (const Channel& channel : model->animations[static_cast<std::size_t>(playing_)].channels) {
        if (channel.times.empty() || channel.node < 0 || static_cast<std::size_t>(channel.node) >= nodes.size()) continue;
        GameObject* target = nodes[static_cast<std::size_t>(channel.node)].get();
        if (!target) continue;
        glm::vec4 v = valueAt(channel, seconds);
        Transform& t = target->transform();
        switch (channel.path) {
            case Channel::Path::Translation: t.setLocalPosition({v.x, v.y, v.z}); break;
            case Channel::Path::Rotation: t.setLocalRotation({v.x, v.y, v.z, v.w}); break;
            case Channel::Path::Scale: t.setLocalScale({v.x, v.y, v.z}); break;
        }
    }
}

}  // namespace engine
