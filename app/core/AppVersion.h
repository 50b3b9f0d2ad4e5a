#pragma once

// The app's version as the build gives it: the code the version check compares with the web
// service's answer, and the name shown to people.
namespace AppVersion {

inline constexpr int kCode = NURA_VERSION_CODE;
inline constexpr const char* kName = NURA_VERSION_NAME;

}  // namespace AppVersion
