/*
 * Exercises the key-value store kept in prefs.db through real files in a temporary folder. Apart
 * from the first test, each one changes values through one store and then opens a second store on
 * the same path, so what is compared has come from disk and not from the first store's memory. Two
 * tests do the writing in a forked child that dies by SIGKILL, which shows what had reached the
 * file without help from a destructor. The engine keeps its own store under its data folder and is
 * checked by the same means.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/FrameTime.h"
#include "engine/Log.h"
#include "engine/PrefsStore.h"
#include "engine/Trace.h"
#include "tests/support/EngineRig.h"

using engine::PrefsStore;
using testing_support::TempDir;

namespace {

// Kills this process on the spot, as a phone kills an app: no destructor runs.
[[noreturn]] void killNow() {
    // SIGKILL cannot be caught, so neither destructors nor exit handlers get a turn; the _exit()
    // after it keeps the promise of [[noreturn]] should raise() ever come back.
    raise(SIGKILL);
    _exit(0);
}

// Runs the body, which ends with killNow(), in a child process and waits for it.
void inKilledChild(const std::function<void()>& body) {
    // The child gets a copy of the whole fixture but leaves by SIGKILL or _exit(), so the
    // fixture's destructors run in the parent alone.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        // Reached if the body returns without killing itself; the normal exit status then fails
        // the signal check in the parent.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A failed ASSERT leaves this helper, not the test that called it, which is also why the
    // helper returns void.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

class PrefsStoreTest : public ::testing::Test {
protected:
    std::string path() const { return dir.path() + "/prefs.db"; }
    TempDir dir;
    testing_support::QuietLog quiet;
};

}  // namespace

TEST_F(PrefsStoreTest, KeysAndValues) {
    PrefsStore store(path(), quiet.log);
    EXPECT_FALSE(store.hasKey("IsInit"));
    EXPECT_EQ(store.getString("IsInit", "none"), "none");
    store.setString("IsInit", "True");
    store.setString("bookUse", "[1,1,1,0,0,0,0,0,0,0]");
    EXPECT_TRUE(store.hasKey("IsInit"));
    EXPECT_EQ(store.getString("bookUse"), "[1,1,1,0,0,0,0,0,0,0]");
    store.deleteKey("IsInit");
    EXPECT_FALSE(store.hasKey("IsInit"));
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"bookUse"}));
    store.deleteAll();
    EXPECT_TRUE(store.keys().empty());
}

TEST_F(PrefsStoreTest, SavedValuesComeBackAfterReopeningTheFile) {
    {
        PrefsStore store(path(), quiet.log);
        store.setString("IsMute", "False");
        // The key would break an SQL statement put together by pasting text, and the value is not
        // ASCII; both must come back byte for byte.
        store.setString("quote's \"and\" ; DROP TABLE prefs; --", "한글 값");
        store.setString("gone", "x");
        // This save puts "gone" in the file, so the second one has to remove a stored key and not
        // just forget a pending change.
        ASSERT_TRUE(store.save());
        store.deleteKey("gone");
        ASSERT_TRUE(store.save());
    }
    PrefsStore reopened(path(), quiet.log);
    EXPECT_EQ(reopened.getString("IsMute"), "False");
    EXPECT_EQ(reopened.getString("quote's \"and\" ; DROP TABLE prefs; --"), "한글 값");
    EXPECT_FALSE(reopened.hasKey("gone"));
}

TEST_F(PrefsStoreTest, DeleteAllThenWritesKeepsOnlyTheNewKeys) {
    {
        PrefsStore store(path(), quiet.log);
        store.setString("old", "1");
        store.save();
        store.deleteAll();
        // Written after deleteAll() but committed by the same save(), so the deletion must not
        // take the new key with it.
        store.setString("IsPermissionSave", "F");
        store.save();
    }
    PrefsStore reopened(path(), quiet.log);
    EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"IsPermissionSave"}));
}

TEST_F(PrefsStoreTest, CommittedValueSurvivesAKilledProcessAndAnUncommittedOneDoesNot) {
    inKilledChild([&] {
        PrefsStore store(path(), quiet.log);
        store.setString("bookVersion", "[3,0,0,0,0,0,0,0,0,0]");
        store.save();
        store.setString("bookDownLoad", "[1,0,0,0,0,0,0,0,0,0]");  // never committed
        killNow();
    });
    PrefsStore reopened(path(), quiet.log);
    EXPECT_EQ(reopened.getString("bookVersion"), "[3,0,0,0,0,0,0,0,0,0]");
    EXPECT_FALSE(reopened.hasKey("bookDownLoad"));
}

TEST_F(PrefsStoreTest, EngineCommitsEveryFramesChangesByItself) {
    std::string dataDir = dir.path() + "/app";
    inKilledChild([&] {
        auto setup = engine::headlessSetup(dataDir);
        setup.echoLog = false;
        engine::Engine engine(std::move(setup));
        engine.prefs().setString("probe", "1");
        // No save() is called here: one step has to commit the change before the process dies.
        engine.step();
        killNow();
    });
    PrefsStore reopened(dataDir + "/prefs.db", quiet.log);
    EXPECT_EQ(reopened.getString("probe"), "1");
}

TEST_F(PrefsStoreTest, CorruptFileIsKeptAsideAndReplacedByAnEmptyStore) {
    {
        std::ofstream bad(path(), std::ios::binary);
        bad << "this is not a database, just some bytes that happen to be here......";
    }
    {
        PrefsStore store(path(), quiet.log);
        EXPECT_TRUE(store.keys().empty());
        store.setString("IsInit", "True");
        EXPECT_TRUE(store.save());
    }
    EXPECT_TRUE(quiet.log.contains("unreadable"));
    int kept = 0;
    // rfind() with position 0 can match only at the start of the name, so this is a prefix test.
    // The count is taken before the store is opened again.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++kept;
    EXPECT_EQ(kept, 1);
    PrefsStore reopened(path(), quiet.log);
    EXPECT_EQ(reopened.getString("IsInit"), "True");
}
