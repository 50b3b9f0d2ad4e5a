#include "engine/world/VectorAnimation.h"

#include <rlottie.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/world/SpriteRenderer.h"

namespace engine {

namespace {
// Pictures larger than this are drawn at this size at most: the animation is a character on
// a page, not a screen.
constexpr std::size_t kLargestSide = 1024;
}  // namespace

VectorClip::~VectorClip() = default;

std::shared_ptr<const VectorClip> VectorClip::parse(const std::string& json, const std::string& name, std::string& why) {
    auto clip = std::shared_ptr<VectorClip>(new VectorClip);
    // Each clip is its own: rlottie's cache would share animations loaded under one key.
    clip->animation_ = rlottie::Animation::loadFromData(json, name, "", false);
    if (!clip->animation_) {
        why = "not a vector animation";
        return nullptr;
    }
    std::size_t w = 0, h = 0;
    clip->animation_->size(w, h);
    if (w == 0 || h == 0 || clip->animation_->totalFrame() == 0) {
        why = "a vector animation of no size or no frames";
        return nullptr;
    }
    double scale = std::min(1.0, static_cast<double>(kLargestSide) / static_cast<double>(std::max(w, h)));
    clip->width_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * scale)));
    clip->height_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * scale)));
    clip->frames_ = static_cast<int>(clip->animation_->totalFrame());
    clip->frameRate_ = clip->animation_->frameRate() > 0 ? clip->animation_->frameRate() : 30;
    for (const auto& [marker, start, end] : clip->animation_->markers())
        clip->sequences_.push_back({marker, std::clamp(start, 0, clip->frames_ - 1), std::clamp(end, 0, clip->frames_ - 1)});
    return clip;
}

void VectorClip::draw(int frame, std::vector<std::uint8_t>& rgba, std::vector<std::uint32_t>& scratch) const {
    auto w = static_cast<std::size_t>(width_), h = static_cast<std::size_t>(height_);
    scratch.assign(w * h, 0);
    rlottie::Surface surface(scratch.data(), w, h, w * 4);
    animation_->renderSync(static_cast<std::size_t>(std::clamp(frame, 0, frames_ - 1)), surface);
    rgba.resize(w * h * 4);
    // Premultiplied ARGB words into straight RGBA bytes.
    for (std::size_t i = 0; i < w * h; ++i) {
        std::uint32_t p = scratch[i];
        std::uint8_t a = static_cast<std::uint8_t>(p >> 24);
        auto unmultiply = [a](std::uint32_t c) { return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, c * 255 / a) : 0); };
        rgba[i * 4 + 0] = unmultiply((p >> 16) & 0xff);
        rgba[i * 4 + 1] = unmultiply((p >> 8) & 0xff);
        rgba[i * 4 + 2] = unmultiply(p & 0xff);
        rgba[i * 4 + 3] = a;
    }
}

bool VectorAnimationPlayer::playSequence(const std::string& name, bool loop) {
    int index = sequenceIndex(name);
    if (index < 0) return false;
    current_ = index;
    loop_ = loop;
    playing_ = true;
    time_ = 0;
    frame_ = clip->sequences()[static_cast<std::size_t>(index)].start;
    show();
    return true;
}

const VectorClip::Sequence* VectorAnimationPlayer::currentSequence() const {
    if (!clip || current_ < 0 || current_ >= static_cast<int>(clip->sequences().size())) return nullptr;
    return &clip->sequences()[static_cast<std::size_t>(current_)];
}

int VectorAnimationPlayer::sequenceIndex(const std::string& name) const {
    if (!clip) return -1;
    const auto& all = clip->sequences();
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& s) { return s.name == name; });
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

void VectorAnimationPlayer::update() {
    const VectorClip::Sequence* sequence = currentSequence();
    if (!playing_ || !sequence) return;
    engine().requestFrame();
    time_ += engine().time().deltaTime();
    int length = sequence->end - sequence->start + 1;
    auto along = static_cast<int>(time_ * clip->frameRate());
    if (along >= length && !loop_) {
        frame_ = sequence->end;
        playing_ = false;
        show();
        stopped.emit(*this);
        return;
    }
    frame_ = sequence->start + along % length;
    show();
}

void VectorAnimationPlayer::show() {
    auto* sprite = getComponent<SpriteRenderer>();
    if (!clip || !sprite) return;
    if (!picture_) {
        picture_ = std::make_shared<ModelData::Image>();
        picture_->width = clip->width();
        picture_->height = clip->height();
    }
    clip->draw(frame_, picture_->rgba, scratch_);
    ++picture_->revision;
    sprite->sprite = picture_;
}

}  // namespace engine
