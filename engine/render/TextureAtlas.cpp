/*
 * Packs pictures into one square texture by moving a cursor along the current shelf, whose height
 * is that of its tallest picture. add() uploads the pixels and returns their place as fractions of
 * the size; clear() resets only the cursor and shelf, not the pixels.
 */
#include "engine/render/TextureAtlas.h"

#include <vector>

namespace engine {

namespace {
constexpr int kGap = 1;
}  // namespace

TextureAtlas::TextureAtlas(int size) : size_(size) {
    std::vector<std::uint8_t> clearPixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
    texture_ = std::make_unique<GpuTexture>(size, size, clearPixels);
}

std::optional<Rect> TextureAtlas::add(int width, int height, std::span<const std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || width > size_ || height > size_) return std::nullopt;
    // At size 64, a width of 30 moves the cursor to 31, and 33 more still fits exactly.
    if (cursor_ + width > size_) {
        // A new shelf under the full one.
        shelfTop_ += shelfHeight_ + kGap;
        shelfHeight_ = 0;
        cursor_ = 0;
    }
    if (shelfTop_ + height > size_) return std::nullopt;
    texture_->update(cursor_, shelfTop_, width, height, rgba);
    auto s = static_cast<float>(size_);
    Rect placed{static_cast<float>(cursor_) / s, static_cast<float>(shelfTop_) / s, static_cast<float>(width) / s,
                static_cast<float>(height) / s};
    cursor_ += width + kGap;
    if (height > shelfHeight_) shelfHeight_ = height;
    return placed;
}

void TextureAtlas::clear() {
    shelfTop_ = 0;
    shelfHeight_ = 0;
    cursor_ = 0;
}

}  // namespace engine
