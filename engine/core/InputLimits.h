#pragma once

#include <cstddef>
#include <cstdint>

// The limits on what comes from outside the app (content bundles and the files in them,
// pictures, videos, animations, downloads), each with the reason for its size. A reader that meets
// more refuses the input with a reason that names the limit; none cuts the input short and
// goes on as if it were whole.
namespace engine::limits {

// --- Content bundles, checked from the archive's directory before anything is read ---

// One entry, unpacked: a content item's largest file is a model with its pictures, a few
// megabytes; a hundred times that is no content this app shows.
inline constexpr std::uint64_t kBundleEntryBytes = 128ull << 20;
// All entries together, unpacked: a whole book's content, with room to spare.
inline constexpr std::uint64_t kBundleBytes = 512ull << 20;
// Entries of one archive: a content item uses tens of files.
inline constexpr std::uint64_t kBundleEntries = 10000;
// The header and each object tree description, unpacked: the demo trees are 8 KB; the
// parsed value of a text takes tens of times the text, so this also bounds that.
inline constexpr std::uint64_t kBundleTextBytes = 1ull << 20;
// Bytes read out of a bundle and not yet decoded, over all the decoding threads (one file
// at a time is always let through, whatever its size).
inline constexpr std::uint64_t kBundleBytesInFlight = 128ull << 20;

// --- Object trees of a bundle, checked before any object is made ---

// Objects of one tree: a model, its rigs and its screen parts are tens.
inline constexpr std::size_t kTreeObjects = 10000;
// Levels below the root: content is a few levels deep.
inline constexpr std::size_t kTreeDepth = 24;
// An object's name or tag, in bytes of UTF-8: names are words.
inline constexpr std::size_t kObjectNameBytes = 256;

// --- Pictures (PNG, JPEG), read from the header before anything is decoded ---

// A side: the widest texture every GL ES 3 device takes.
inline constexpr int kPictureSide = 8192;
// Pixels: 64 MiB of RGBA, far above any screen's worth.
inline constexpr std::uint64_t kPicturePixels = 4096ull * 4096;

// --- Models (glTF), checked as they are read, before anything is drawn ---

// Corners of one model, over all its meshes (after a compressed mesh is unpacked and a mesh
// without normals is split into flat faces): the demo models have tens of thousands, a
// detailed character a few hundred thousand; this many take 160 MB as they are drawn.
inline constexpr std::uint64_t kModelCorners = 2ull << 20;
// Triangles of one model: what a phone draws of a whole scene in a frame, many times over.
inline constexpr std::uint64_t kModelTriangles = 4ull << 20;
// Joints of one skin: a full character rig has 60 to 100; the renderer keeps them all.
inline constexpr std::size_t kModelJoints = 256;
// Morph targets of one mesh: faces have tens of expressions; each target is a copy of the
// mesh's corners, blended on every frame it moves.
inline constexpr std::size_t kMorphTargets = 64;
// Keys of one model's animations, all channels together: a minute of a 100-joint rig at 30
// keys a second.
inline constexpr std::uint64_t kAnimationKeys = 2ull << 20;

// --- Videos ---

// A side, and the pixels of a picture: a 4K video is the most a phone plays; the decoder
// keeps a few pictures ahead, each this large at most.
inline constexpr int kVideoSide = 4096;
inline constexpr std::uint64_t kVideoPixels = 4096ull * 2304;
// Sound decoded ahead of what has been played, at most: the decoder waits beyond it, so
// that the sound kept does not grow with the video's length.
inline constexpr double kVideoSoundAheadSeconds = 10;
// Sound kept behind the play position, for the mixer's look back and a late clock.
inline constexpr double kVideoSoundBehindSeconds = 2;

// --- Sound clips ---

// Samples of one clip (all channels): ten minutes of stereo at 48 kHz, far beyond any
// clip of the app, 230 MB decoded.
inline constexpr std::uint64_t kClipSamples = 10ull * 60 * 48000 * 2;

// --- Animations ---

// Events an animator raises in one update: a looping state shorter than a frame would
// otherwise raise its events thousands of times a frame.
inline constexpr std::size_t kAnimationEventsPerUpdate = 64;

// --- Downloads ---

// Bytes kept free while an answer of unsaid length comes: it is held to the free space less
// these, so that the records written beside it (a staging record, an info file) still find
// room, and the refusal is "no room" rather than a failed write.
inline constexpr std::uint64_t kUnsizedAnswerSpareBytes = 64ull << 10;

}  // namespace engine::limits
