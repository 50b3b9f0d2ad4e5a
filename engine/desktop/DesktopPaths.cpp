/*
 * Works out the data folder as text from the environment and, failing that, from the user
 * database; it neither creates the folder nor checks that it exists.
 */
#include "engine/desktop/DesktopPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace engine {

namespace {
// The variable's value when it names an absolute path, else nothing.
std::string absoluteFrom(const char* variable) {
    const char* value = std::getenv(variable);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string homeOfUser() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size, hence the fallback. The entry's strings lie
    // in this buffer, so the folder is copied out before it goes.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; found is then null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return {};
    return found->pw_dir[0] == '/' ? std::string(found->pw_dir) : std::string();
}
}  // namespace

std::string defaultDataDir() {
    if (std::string xdg = absoluteFrom("XDG_DATA_HOME"); !xdg.empty()) return xdg + "/nura";
    std::string home = absoluteFrom("HOME");
    if (home.empty()) home = homeOfUser();
    return home.empty() ? std::string() : home + "/.local/share/nura";
}

}  // namespace engine
