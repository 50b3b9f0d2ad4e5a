#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/render/ModelData.h"

namespace rlottie {
class Animation;
}

namespace engine {

// A vector animation (Lottie JSON): its frames at its rate, and its markers as its named
// sequences, each a span of frames; the whole of it is a sequence too, which one without
// markers plays. Its images may be files beside it (read through the reader given, and
// held to the picture limits) or in the file itself. What the player cannot draw (a text
// layer: the animation library draws no text) is said in its warnings.
class VectorClip {
public:
    struct Sequence {
        std::string name;
        int start = 0;
        int end = 0;  // the last frame of it
    };
    // Another file beside the animation, by its path among the files of its source.
    using ReadFile = std::function<bool(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why)>;

    // Null, with the reason, when the text is not an animation the player can draw. `name`
    // is where it is among the files `neighbours` reads.
    [[nodiscard]] static std::shared_ptr<const VectorClip> parse(const std::string& json, const std::string& name,
                                                                 const ReadFile& neighbours, std::string& why);
    // One that names no other file.
    [[nodiscard]] static std::shared_ptr<const VectorClip> parse(const std::string& json, const std::string& name, std::string& why);
    ~VectorClip();

    const std::vector<Sequence>& sequences() const { return sequences_; }
    // All of its frames.
    const Sequence& whole() const { return whole_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    int frames() const { return frames_; }
    double frameRate() const { return frameRate_; }
    // Its own size, in pixels (at most the largest a picture of it is drawn at).
    int width() const { return width_; }
    int height() const { return height_; }
    // The size of a picture of it that fills `pixels` (a size on the screen), its own shape
    // kept, at most the largest it is drawn at.
    static void fit(double clipWidth, double clipHeight, double pixels, int& width, int& height);
    // Draws a frame into `rgba` (width x height pixels, top row first), at its own size or
    // at the size given.
    void draw(int frame, std::vector<std::uint8_t>& rgba, std::vector<std::uint32_t>& scratch) const;
    void draw(int frame, int width, int height, std::vector<std::uint8_t>& rgba, std::vector<std::uint32_t>& scratch) const;

private:
    VectorClip() = default;
    std::unique_ptr<rlottie::Animation> animation_;
    std::vector<Sequence> sequences_;
    Sequence whole_;
    std::vector<std::string> warnings_;
    int frames_ = 0, width_ = 0, height_ = 0;
    double frameRate_ = 30;
};

// Plays a vector animation's sequences as a picture in the world, through a sprite renderer
// on the same object: one sequence at a time (or the whole clip), looping or once;
// `stopped` is raised when a sequence that does not loop has played its last frame. A
// clip that nothing plays by its first update plays whole, looping. It is drawn at the
// size it takes on the screen (again when that changes), never at its own size magnified,
// while the sprite keeps its size in the world.
class VectorAnimationPlayer : public Component {
public:
    std::shared_ptr<const VectorClip> clip;
    Signal<VectorAnimationPlayer&> stopped;

    // False when the clip has no sequence of that name.
    bool playSequence(const std::string& name, bool loop = false);
    void playWhole(bool loop);
    const VectorClip::Sequence* currentSequence() const;
    // -1 when it plays the whole clip, or nothing.
    int currentSequenceIndex() const { return current_; }
    int sequenceIndex(const std::string& name) const;
    bool isPlaying() const { return playing_; }
    int frame() const { return frame_; }
    // The size of the picture it draws now.
    int drawnWidth() const { return picture_ ? picture_->width : 0; }
    int drawnHeight() const { return picture_ ? picture_->height : 0; }

protected:
    void start() override;
    void update() override;

private:
    void begin(int index, bool whole, bool loop);
    void show();
    // A new size on the screen: drawn again when it differs from the drawn one by more than
    // a little (a turning view changes it by a pixel here and there).
    void seenAt(Vec2 pixels);
    int current_ = -1;
    bool whole_ = false;
    bool loop_ = false;
    bool playing_ = false;
    bool asked_ = false;  // something has played it
    bool updated_ = false;
    int frame_ = 0;
    double time_ = 0;
    int width_ = 0, height_ = 0;  // the size it is drawn at, 0 before it is known
    std::shared_ptr<ModelData::Image> picture_;
    std::vector<std::uint32_t> scratch_;
};

}  // namespace engine
