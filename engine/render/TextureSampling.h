#pragma once

namespace engine {

// How a picture is read where a mesh's picture coordinates fall: beyond its edges (repeated,
// mirrored, or its edge held) and between its pixels when it is drawn larger or smaller than
// it is (the nearest pixel, or a blend; smaller also through its halved copies, a blend of
// the nearest or of the two nearest of them). The default is a picture's in the interface:
// held at its edges, blended, no halved copies.
struct TextureSampling {
    enum class Wrap { Repeat, MirroredRepeat, ClampToEdge };
    enum class Magnify { Nearest, Linear };
    enum class Minify { Nearest, Linear, NearestMipmapNearest, LinearMipmapNearest, NearestMipmapLinear, LinearMipmapLinear };

    Wrap wrapS = Wrap::ClampToEdge;
    Wrap wrapT = Wrap::ClampToEdge;
    Magnify magnify = Magnify::Linear;
    Minify minify = Minify::Linear;

    // Whether the halved copies are read: the picture must have them.
    bool usesMipmaps() const { return minify != Minify::Nearest && minify != Minify::Linear; }
    // As a model's picture is read when its file says nothing: repeated, blended between
    // its halved copies.
    static TextureSampling modelDefault() { return {Wrap::Repeat, Wrap::Repeat, Magnify::Linear, Minify::LinearMipmapLinear}; }
    bool operator==(const TextureSampling&) const = default;
};

}  // namespace engine
