/*
 * Checks a link, starts xdg-open for it as a child process and returns at once, keeping the
 * child's pid so that a later call can reap it.
 */
#include "engine/desktop/DesktopUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

bool DesktopUrlOpener::isOpenable(const std::string& url) {
    auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    return (starts("http://") || starts("https://")) && url.find_first_of("\r\n") == std::string::npos;
}

void DesktopUrlOpener::open(const std::string& url, Log& log) {
    if (!isOpenable(url)) {
        log.warning("not opening a link that is not http or https");
        return;
    }
    // The handler is not waited for; handlers that have finished since are reaped here.
    std::erase_if(handlers_, [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    pid_t pid = 0;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        log.warning("no link handler (xdg-open) to open " + excerpt(url));
        return;
    }
    handlers_.push_back(pid);
}

}  // namespace engine
