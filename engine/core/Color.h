#pragma once

namespace engine {

// A colour with alpha, each part 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    friend bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

}  // namespace engine
