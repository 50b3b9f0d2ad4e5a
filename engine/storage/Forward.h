#pragma once

// Declarations of storage's types, for headers that only name them.

namespace engine {

class DataFolder;
class PrefsStore;
class Resources;
struct TextAsset;

}  // namespace engine
