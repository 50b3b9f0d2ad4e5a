#pragma once

#include <string>

// The ten books' covers: each a bright picture of its subject (a planet, a dinosaur, a fish
// ...) over a scene and a pattern of its own, with the book's number in a badge. The title
// is not on the cover: the shelf writes it once, beneath. The lower part of a cover stays
// plain enough for the item's buttons that sit there.
namespace Covers {

constexpr int kWidth = 480;
constexpr int kHeight = 538;

// Book `index` (0 to 9) as a PNG file; false when it cannot be written.
bool draw(int index, const std::string& path);

}  // namespace Covers
