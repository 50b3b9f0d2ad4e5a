/*
 * Checks how the data folder is chosen from XDG_DATA_HOME, HOME and the user database. A small
 * guard sets both variables for one case and puts the old values back afterwards, so the cases
 * don't affect one another or later tests.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/desktop/DesktopPaths.h"

namespace {

// Sets (or, for nothing, unsets) an environment variable while it lives; the old value after.
class EnvironmentValue {
public:
    // The old value is copied before the change because the pointer from getenv may not survive
    // setenv. An empty string sets the variable to empty, which is a different case from unsetting
    // it.
    EnvironmentValue(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~EnvironmentValue() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object; the test passes literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Reads the user database and not HOME, so it still gives an answer when HOME is unset or wrong.
std::string homeOfTheUser() {
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

}  // namespace

TEST(DesktopPaths, TheDataFolderIsAnAbsoluteOneWhateverTheEnvironmentSays) {
    const std::string users = homeOfTheUser() + "/.local/share/nura";
    ASSERT_EQ(users.front(), '/') << "this test needs a user with a home folder";
    struct Case {
        std::optional<std::string> xdg, home;
        std::string folder;
    };
    // An absolute XDG_DATA_HOME wins, then an absolute HOME, then the user database. Unset, empty
    // and relative values are passed over alike, so "data" with "home" ends at the database's
    // folder.
    const Case cases[] = {
        {"/data/xdg", "/home/child", "/data/xdg/nura"},
        {std::nullopt, "/home/child", "/home/child/.local/share/nura"},
        {"", "/home/child", "/home/child/.local/share/nura"},
        {"relative/xdg", "/home/child", "/home/child/.local/share/nura"},
        {std::nullopt, std::nullopt, users},
        {"", "", users},
        {"data", "home", users},
        {"./data", std::nullopt, users},
    };
    for (const auto& c : cases) {
        EnvironmentValue xdg("XDG_DATA_HOME", c.xdg);
        EnvironmentValue home("HOME", c.home);
        EXPECT_EQ(engine::defaultDataDir(), c.folder)
            << "XDG_DATA_HOME " << c.xdg.value_or("unset") << ", HOME " << c.home.value_or("unset");
    }
}
