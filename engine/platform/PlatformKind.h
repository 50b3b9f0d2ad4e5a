#pragma once

#include <optional>
#include <string_view>

namespace engine {

// What the app believes it runs on; dialogs, store links and folder layouts depend on it.
enum class PlatformKind { Android, IPhone, Editor, Other };

std::optional<PlatformKind> parsePlatformKind(std::string_view text);
const char* platformKindName(PlatformKind kind);
// Android and iOS are devices: the platforms that show native dialogs.
inline bool isDevice(PlatformKind kind) { return kind == PlatformKind::Android || kind == PlatformKind::IPhone; }

}  // namespace engine
