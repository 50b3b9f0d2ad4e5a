/*
 * Plays keyframed animations by sampling: play() picks indices into the model's animations, update
 * moves time_ on, and place works out each channel at that time and writes it to the node's
 * transform or its meshes' morph weights. The indices in playing_ hold only for the model they
 * were picked from, so a changed model needs a new play().
 */
#include "engine/world/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/world/Animator.h"
#include "engine/world/MeshRenderer.h"

namespace engine {

namespace {
using Channel = ModelData::Channel;

// The keys around a time: the one at or before it, the one after it and how far between.
struct Between {
    std::size_t previous = 0, next = 0;
    float f = 0;
};

// Needs at least one key, with times in rising order. With keys at 0, 1 and 3, a time of 2 lies
// between indices 1 and 2 with f 0.5. Outside the keys, and for step channels, both indices are
// the same, so callers blend without a special case.
Between between(const Channel& channel, float t) {
    const auto& times = channel.times;
    if (t <= times.front()) return {};
    if (t >= times.back()) return {times.size() - 1, times.size() - 1, 0};
    auto next = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    std::size_t previous = next - 1;
    if (channel.step) return {previous, previous, 0};
    float span = times[next] - times[previous];
    return {previous, next, span > 0 ? (t - times[previous]) / span : 0};
}

glm::vec4 valueAt(const Channel& channel, float t) {
    Between at = between(channel, t);
    const glm::vec4& a = channel.values[at.previous];
    const glm::vec4& b = channel.values[at.next];
    if (channel.path != Channel::Path::Rotation) return a + (b - a) * at.f;
    // Values hold x, y, z, w while this quat constructor takes w first; the result goes back into
    // the stored order.
    glm::quat q = glm::slerp(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), at.f);
    return {q.x, q.y, q.z, q.w};
}

void weightsAt(const Channel& channel, float t, std::vector<float>& out) {
    Between at = between(channel, t);
    out.resize(channel.width);
    for (std::size_t i = 0; i < channel.width; ++i) {
        // Weights lie key after key, width of them to each: with a width of 3, weight 1 of key 2
        // is at 2 * 3 + 1 = 7.
        float a = channel.weights[at.previous * channel.width + i], b = channel.weights[at.next * channel.width + i];
        out[i] = a + (b - a) * at.f;
    }
}
}  // namespace

// Where several animations share the name, the first is picked. When nothing matches, what was
// playing goes on untouched.
bool AnimationPlayer::play(const std::string& name) {
    if (!model) return false;
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < model->animations.size(); ++i)
        if (name == kAllClips || model->animations[i].name == name) {
            chosen.push_back(i);
            if (name != kAllClips) break;
        }
    if (chosen.empty()) return false;
    playing_ = std::move(chosen);
    time_ = 0;
    sample(0);
    return true;
}

float AnimationPlayer::length() const {
    float longest = 0;
    for (std::size_t i : playing_) longest = std::max(longest, model->animations[i].length);
    return longest;
}

bool AnimationPlayer::drivenByAnimator() const {
    for (const GameObject* at = &gameObject(); at; at = at->parent())
        if (const auto* animator = at->getComponent<Animator>(); animator && animator->controller) return true;
    return false;
}

void AnimationPlayer::start() {
    if (isPlaying() || !model || model->animations.empty() || drivenByAnimator()) return;
    loop = true;
    play(kAllClips);
}

void AnimationPlayer::update() {
    if (playing_.empty() || !model) return;
    engine().requestFrame();
    time_ += engine().time().deltaTime();
    // With lengths 2 and 3 looping together, time_ runs on past 3: wrapping it there would throw
    // the shorter one from 1 back to 0.
    float longest = length();
    // One animation's time is kept within its turn, so that it keeps its precision however
    // long it plays; several each turn on their own (in sample).
    if (longest > 0 && time_ > longest && (!loop || playing_.size() == 1))
        time_ = loop ? std::fmod(time_, static_cast<double>(longest)) : longest;
    place(time_, loop);
}

void AnimationPlayer::sample(double seconds) { place(seconds, false); }

void AnimationPlayer::place(double seconds, bool turning) {
    if (!model) return;
    std::vector<float> weights;
    for (std::size_t playing : playing_) {
        const ModelData::Animation& animation = model->animations[playing];
        double turn = animation.length;
        // At 5 s, lengths 2 and 3 give 1 and 2. A time equal to the length is not wrapped, so the
        // end pose can be reached.
        double within = turning && turn > 0 && seconds > turn ? std::fmod(seconds, turn) : seconds;
        auto at = static_cast<float>(within);
        for (const Channel& channel : animation.channels) {
            // A channel without keys must not reach between(), which reads the first and last of
            // them.
            if (channel.times.empty() || channel.node < 0 || static_cast<std::size_t>(channel.node) >= nodes.size()) continue;
            auto node = static_cast<std::size_t>(channel.node);
            if (channel.path == Channel::Path::Weights) {
                weightsAt(channel, at, weights);
                if (node < meshes.size())
                    for (const auto& renderer : meshes[node])
                        if (renderer) renderer->morphWeights = weights;
                continue;
            }
            GameObject* target = nodes[node].get();
            if (!target) continue;
            glm::vec4 v = valueAt(channel, at);
            Transform& t = target->transform();
            switch (channel.path) {
                case Channel::Path::Translation: t.setLocalPosition({v.x, v.y, v.z}); break;
                case Channel::Path::Rotation: t.setLocalRotation({v.x, v.y, v.z, v.w}); break;
                case Channel::Path::Scale: t.setLocalScale({v.x, v.y, v.z}); break;
                case Channel::Path::Weights: break;
            }
        }
    }
}

}  // namespace engine
