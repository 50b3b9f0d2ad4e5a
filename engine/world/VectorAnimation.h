#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/render/ModelData.h"

namespace rlottie {
class Animation;
}

namespace engine {

// A vector animation (Lottie JSON): its frames at its rate, and its markers as its named
// sequences, each a span of frames.
class VectorClip {
public:
    struct Sequence {
        std::string name;
        int start = 0;
        int end = 0;  // the last frame of it
    };
    // Null, with the reason, when the text is not an animation the player can draw.
    [[nodiscard]] static std::shared_ptr<const VectorClip> parse(const std::string& json, const std::string& name, std::string& why);
    ~VectorClip();

    const std::vector<Sequence>& sequences() const { return sequences_; }
    int frames() const { return frames_; }
    double frameRate() const { return frameRate_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Draws a frame into `rgba` (width x height pixels, top row first).
    void draw(int frame, std::vector<std::uint8_t>& rgba, std::vector<std::uint32_t>& scratch) const;

private:
    VectorClip() = default;
    std::unique_ptr<rlottie::Animation> animation_;
    std::vector<Sequence> sequences_;
    int frames_ = 0, width_ = 0, height_ = 0;
    double frameRate_ = 30;
};

// Plays a vector animation's sequences as a picture in the world, through a sprite renderer
// on the same object: one sequence at a time, looping or once; `stopped` is raised when a
// sequence that does not loop has played its last frame.
class VectorAnimationPlayer : public Component {
public:
    std::shared_ptr<const VectorClip> clip;
    Signal<VectorAnimationPlayer&> stopped;

    // False when the clip has no sequence of that name.
    bool playSequence(const std::string& name, bool loop = false);
    const VectorClip::Sequence* currentSequence() const;
    int currentSequenceIndex() const { return current_; }
    int sequenceIndex(const std::string& name) const;
    bool isPlaying() const { return playing_; }
    int frame() const { return frame_; }

protected:
    void update() override;

private:
    void show();
    int current_ = -1;
    bool loop_ = false;
    bool playing_ = false;
    int frame_ = 0;
    double time_ = 0;
    std::shared_ptr<ModelData::Image> picture_;
    std::vector<std::uint32_t> scratch_;
};

}  // namespace engine
