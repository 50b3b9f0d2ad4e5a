#pragma once

// Declarations of audio's types, for headers that only name them.

namespace engine {

class AudioBackend;
class AudioClip;
class AudioSource;
class AudioSystem;

}  // namespace engine
