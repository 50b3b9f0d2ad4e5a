/*
 * Loads vector animations through rlottie and plays them onto a sprite as pictures redrawn frame
 * by frame. Parsing first rewrites the text, putting neighbouring images inside it and noting what
 * will not be drawn, then reads size, frame rate and named sequences from the result. The player
 * turns elapsed time into a frame of the current sequence and has the clip draw it into a picture
 * that the sprite shares. The sprite reports its size on screen back to the player, which redraws
 * at a new resolution when the difference is large enough to matter.
 */
#include "engine/world/VectorAnimation.h"

#include <rlottie.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/PictureHeader.h"
#include "engine/core/RelativePath.h"
#include "engine/world/SpriteRenderer.h"

namespace engine {

namespace {
// Pictures are drawn this large at most, whatever the screen: a character on a page, not
// a wall.
constexpr int kLargestSide = 2048;

// Takes three bytes at a time as 24 bits and writes them as four digits of 6 bits, with '=' for
// digits that have no byte behind them. The single byte 0x4D gives 19 and 16, so "TQ==".
std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t n = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1) n |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2) n |= bytes[i + 2];
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += left > 1 ? kDigits[(n >> 6) & 63] : '=';
        out += left > 2 ? kDigits[n & 63] : '=';
    }
    return out;
}

// What an animation holds that the player cannot draw, and its images beside it (each
// written into the text as data, for the animation library reads no file of the bundle).
class Preparation {
public:
    // Holds references to all three arguments, so it must not outlive them; parse uses it as a
    // temporary within one expression.
    Preparation(const std::string& name, const VectorClip::ReadFile& neighbours, std::vector<std::string>& warnings)
        : name_(name), neighbours_(neighbours), warnings_(warnings) {}

    // False, with the reason, when an image is beyond the picture limits.
    bool prepare(std::string& json, std::string& why) {
        // Read checked first: the order-keeping reader below walks only what passed it.
        std::string unread;
        std::optional<nlohmann::json> checked = parseJson(json, unread);
        // Text that does not parse as an object is passed on untouched, and loading decides what
        // becomes of it.
        if (!checked || !checked->is_object()) return true;
        auto ordered = nlohmann::ordered_json::parse(json, nullptr, false);
        if (ordered.is_discarded()) return true;
        noteText(ordered);
        bool changed = false;
        if (ordered.contains("assets") && ordered["assets"].is_array())
            for (auto& asset : ordered["assets"]) {
                // Text layers can also sit in an asset that has layers of its own, so those are
                // looked through like the top level.
                if (asset.is_object() && asset.contains("layers")) noteText(asset);
                if (!inlineImage(asset, changed, why)) return false;
            }
        // The text is written out again only when an image was put into it; otherwise the library
        // gets exactly what was given.
        if (changed) json = ordered.dump();
        return true;
    }

private:
    // The same message is kept once, however many layers or images cause it.
    void warn(const std::string& what) {
        if (std::find(warnings_.begin(), warnings_.end(), what) == warnings_.end()) warnings_.push_back(what);
    }
    void noteText(const nlohmann::ordered_json& holder) {
        if (!holder.contains("layers") || !holder["layers"].is_array()) return;
        // In this format a layer of type 5 is a text layer.
        for (const auto& layer : holder["layers"])
            if (layer.is_object() && layer.contains("ty") && layer["ty"] == 5) {
                std::string layerName = layer.contains("nm") && layer["nm"].is_string() ? layer["nm"].get<std::string>() : "";
                warn("its text layer '" + excerpt(layerName, 60) +
                     "' is not drawn (the animation player draws no text): turn its text into shapes before exporting");
            }
    }
    // Returns false only for a picture beyond the limits, which fails the whole clip. An image
    // that cannot be found or recognised costs a warning and the rest still loads.
    bool inlineImage(nlohmann::ordered_json& asset, bool& changed, std::string& why) {
        if (!asset.is_object() || !asset.contains("p") || !asset["p"].is_string() || asset.contains("layers")) return true;
        std::string file = asset["p"].get<std::string>();
        // Already carried as data inside the text.
        if (file.rfind("data:", 0) == 0) return true;
        std::string folder = asset.contains("u") && asset["u"].is_string() ? asset["u"].get<std::string>() : "";
        // Beside the animation: its folder, the asset's (from there, whatever slash it starts
        // with), the name.
        while (!folder.empty() && folder.front() == '/') folder.erase(folder.begin());
        std::string base = folderOfPath(name_);
        // With base "ui", folder "/images/" and file "a.png" the joined text is
        // "ui/images//a.png", and normalising settles the doubled slash. A path that cannot be
        // normalised is treated like a missing image.
        auto path = normaliseRelativePath((base.empty() ? "" : base + "/") + folder + (folder.empty() ? "" : "/") + file);
        std::vector<std::uint8_t> bytes;
        std::string missing;
        if (!path || !neighbours_ || !neighbours_(*path, bytes, missing)) {
            warn("its image '" + excerpt(folder + file, 80) + "' is not beside it: it is left out");
            return true;
        }
        auto header = PictureHeader::read(bytes);
        if (!header) {
            warn("its image '" + excerpt(folder + file, 80) + "' is no PNG or JPEG picture: it is left out");
            return true;
        }
        // On failure fits leaves the rest of the sentence in why, which is completed here with the
        // image's name.
        if (!header->fits(why)) {
            why = "its image '" + excerpt(folder + file, 80) + "' is " + why;
            return false;
        }
        // The header was already recognised as PNG or JPEG, so the first byte is enough to tell
        // them apart: 0x89 opens a PNG.
        bool png = bytes.size() > 1 && bytes[0] == 0x89;
        // The folder is emptied because the name now holds the data itself, and e = 1 marks the
        // image as embedded.
        asset["u"] = "";
        asset["p"] = std::string("data:image/") + (png ? "png" : "jpeg") + ";base64," + base64(bytes);
        asset["e"] = 1;
        changed = true;
        return true;
    }

    const std::string& name_;
    const VectorClip::ReadFile& neighbours_;
    std::vector<std::string>& warnings_;
};
}  // namespace

VectorClip::~VectorClip() = default;

// Without a way to read neighbours, images that are not already embedded are left out with a
// warning.
std::shared_ptr<const VectorClip> VectorClip::parse(const std::string& json, const std::string& name, std::string& why) {
    return parse(json, name, nullptr, why);
}

std::shared_ptr<const VectorClip> VectorClip::parse(const std::string& json, const std::string& name, const ReadFile& neighbours,
                                                    std::string& why) {
    auto clip = std::shared_ptr<VectorClip>(new VectorClip);
    std::string text = json;
    if (!Preparation(name, neighbours, clip->warnings_).prepare(text, why)) return nullptr;
    // Each clip is its own: rlottie's cache would share animations loaded under one key.
    clip->animation_ = rlottie::Animation::loadFromData(text, name, "", false);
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
    // Asking for the clip's own pixel count keeps its size unless a side is over the limit: 4096
    // by 1024 becomes 2048 by 512.
    fit(static_cast<double>(w), static_cast<double>(h), static_cast<double>(w) * static_cast<double>(h), clip->width_, clip->height_);
    clip->frames_ = static_cast<int>(clip->animation_->totalFrame());
    // A clip that states no usable rate plays at 30 frames a second, so time always moves it on.
    clip->frameRate_ = clip->animation_->frameRate() > 0 ? clip->animation_->frameRate() : 30;
    // Both ends of a sequence are included: 60 frames run from 0 to 59.
    clip->whole_ = {"", 0, clip->frames_ - 1};
    for (const auto& [marker, start, end] : clip->animation_->markers())
        clip->sequences_.push_back({marker, std::clamp(start, 0, clip->frames_ - 1), std::clamp(end, 0, clip->frames_ - 1)});
    // Markers may reach outside the clip, so both their ends were brought into its frames above.
    return clip;
}

// The clip's sides must be above zero, which parse ensures. Area grows with the square of the
// scale, hence the root: a 400 by 200 clip asked for 20000 pixels gets sqrt(20000 / 80000) = 0.5,
// so 200 by 100. Each side stays at least 1.
void VectorClip::fit(double clipWidth, double clipHeight, double pixels, int& width, int& height) {
    // As many pixels as asked for, in the clip's shape, at most the largest side.
    double scale = std::sqrt(std::max(pixels, 1.0) / (clipWidth * clipHeight));
    scale = std::min(scale, static_cast<double>(kLargestSide) / std::max(clipWidth, clipHeight));
    width = std::max(1, static_cast<int>(std::lround(clipWidth * scale)));
    height = std::max(1, static_cast<int>(std::lround(clipHeight * scale)));
}

void VectorClip::draw(int frame, std::vector<std::uint8_t>& rgba, std::vector<std::uint32_t>& scratch) const {
    draw(frame, width_, height_, rgba, scratch);
}

// The caller owns both buffers and can pass them again, so that their storage is reused from frame
// to frame. The frame is clamped into the clip and sides below 1 count as 1.
void VectorClip::draw(int frame, int width, int height, std::vector<std::uint8_t>& rgba, std::vector<std::uint32_t>& scratch) const {
    auto w = static_cast<std::size_t>(std::max(width, 1)), h = static_cast<std::size_t>(std::max(height, 1));
    // Cleared before every drawing, so that nothing of the previous frame shows through.
    scratch.assign(w * h, 0);
    rlottie::Surface surface(scratch.data(), w, h, w * 4);
    animation_->renderSync(static_cast<std::size_t>(std::clamp(frame, 0, frames_ - 1)), surface);
    rgba.resize(w * h * 4);
    // Premultiplied ARGB words into straight RGBA bytes.
    for (std::size_t i = 0; i < w * h; ++i) {
        std::uint32_t p = scratch[i];
        std::uint8_t a = static_cast<std::uint8_t>(p >> 24);
        // Premultiplied colours were scaled by alpha, so they are divided by it again: 64 at alpha
        // 128 gives 64 * 255 / 128 = 127. The cap keeps a colour larger than its alpha within a
        // byte, and alpha 0 gives black without dividing.
        auto unmultiply = [a](std::uint32_t c) { return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, c * 255 / a) : 0); };
        rgba[i * 4 + 0] = unmultiply((p >> 16) & 0xff);
        rgba[i * 4 + 1] = unmultiply((p >> 8) & 0xff);
        rgba[i * 4 + 2] = unmultiply(p & 0xff);
        rgba[i * 4 + 3] = a;
    }
}

// An unknown name, or no clip, returns false and leaves whatever is playing as it was.
bool VectorAnimationPlayer::playSequence(const std::string& name, bool loop) {
    int index = sequenceIndex(name);
    if (index < 0) return false;
    begin(index, false, loop);
    return true;
}

void VectorAnimationPlayer::playWhole(bool loop) {
    if (clip) begin(-1, true, loop);
}

// Callers make sure that there is a clip and that the index is valid or whole is set, because
// currentSequence() is used unchecked below. The first frame is drawn at once, without waiting for
// an update.
void VectorAnimationPlayer::begin(int index, bool whole, bool loop) {
    current_ = index;
    whole_ = whole;
    loop_ = loop;
    playing_ = true;
    // Tells the first update that a choice was made, so it does not start the whole clip over it.
    asked_ = true;
    time_ = 0;
    frame_ = currentSequence()->start;
    show();
}

const VectorClip::Sequence* VectorAnimationPlayer::currentSequence() const {
    if (!clip) return nullptr;
    if (whole_) return &clip->whole();
    if (current_ < 0 || current_ >= static_cast<int>(clip->sequences().size())) return nullptr;
    return &clip->sequences()[static_cast<std::size_t>(current_)];
}

// When several sequences share a name, the first one is found.
int VectorAnimationPlayer::sequenceIndex(const std::string& name) const {
    if (!clip) return -1;
    const auto& all = clip->sequences();
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& s) { return s.name == name; });
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

void VectorAnimationPlayer::start() {
    auto* sprite = getComponent<SpriteRenderer>();
    if (!sprite) return;
    Ref<VectorAnimationPlayer> self(this);
    // The sprite can keep this callback longer than the player exists, so it holds a Ref that is
    // tested at each call.
    sprite->onScreenSize = [self](Vec2 pixels) {
        if (self) self->seenAt(pixels);
    };
}

void VectorAnimationPlayer::update() {
    if (!updated_) {
        updated_ = true;
        // A clip nobody asked to play in some way loops as a whole from the first update.
        if (!asked_) playWhole(true);
    }
    const VectorClip::Sequence* sequence = currentSequence();
    if (!playing_ || !sequence) return;
    engine().requestFrame();
    time_ += engine().time().deltaTime();
    int length = sequence->end - sequence->start + 1;
    // Frames passed since the start. At 30 a second and 0.5 seconds that is 15; in a looping
    // sequence from 10 to 19 the frame is then 10 + 15 % 10 = 15, while one that does not loop
    // stops on 19.
    auto along = static_cast<int>(time_ * clip->frameRate());
    if (along >= length && !loop_) {
        frame_ = sequence->end;
        playing_ = false;
        show();
        // Raised last, after the state is settled and with nothing done afterwards, so a handler
        // can start another sequence and have it stand.
        stopped.emit(*this);
        return;
    }
    frame_ = sequence->start + along % length;
    show();
}

void VectorAnimationPlayer::seenAt(Vec2 pixels) {
    if (!clip) return;
    int width = 0, height = 0;
    // Only the area of the reported size counts; the shape remains the clip's.
    VectorClip::fit(clip->width(), clip->height(), static_cast<double>(pixels.x) * static_cast<double>(pixels.y), width, height);
    // Small changes are ignored, so that a slowly moving camera does not bring a new picture every
    // frame: at 640 wide, up to 20 pixels of difference keep the present size.
    auto near = [](int a, int b) { return std::abs(a - b) <= std::max(2, b / 32); };
    if (width_ > 0 && near(width, width_) && near(height, height_)) return;
    width_ = width;
    height_ = height;
    // Before anything was shown the size is only remembered, and the first show() uses it.
    if (picture_) show();
}

void VectorAnimationPlayer::show() {
    auto* sprite = getComponent<SpriteRenderer>();
    if (!clip || !sprite) return;
    // Its size in the world is its own, whatever size it is drawn at.
    if (sprite->size.x <= 0 || sprite->size.y <= 0)
        sprite->size = Vec2{static_cast<float>(clip->width()), static_cast<float>(clip->height())} * (1.0f / sprite->pixelsPerUnit);
    // Until a size on screen is reported, the clip's own size is used.
    int width = width_ > 0 ? width_ : clip->width(), height = height_ > 0 ? height_ : clip->height();
    if (!picture_ || picture_->width != width || picture_->height != height) {
        // A picture of another size is another picture: the drawn copy of the old one goes.
        picture_ = std::make_shared<ModelData::Image>();
        picture_->width = width;
        picture_->height = height;
    }
    clip->draw(frame_, width, height, picture_->rgba, scratch_);
    // The pixels of a picture of unchanged size are replaced in place, so the revision is what
    // tells the new content from the old.
    ++picture_->revision;
    sprite->sprite = picture_;
}

}  // namespace engine
