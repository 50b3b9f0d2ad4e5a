/*
 * Drives a key-value store kept in an SQLite file through plain use, killed processes, damaged
 * files, locks held by others, full disks and links in its place. The usual path is to write keys,
 * call save() and open another store on the same path, because a value read from the first one may
 * come from memory. Trouble shows in log lines and in inMemoryOnly(), so many checks read the
 * fixture's log. Two tests go through a whole engine, where stepping frames commits the changes,
 * and one covers the backoff that spaces out retries.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/core/FrameTime.h"
#include "engine/core/Log.h"
#include "engine/core/RetryBackoff.h"
#include "engine/core/Trace.h"
#include "engine/storage/PrefsStore.h"
#include "tests/support/EngineRig.h"
#include "tests/support/PackFiles.h"
#include "tests/support/SmallDisk.h"

using engine::PrefsStore;
using testing_support::TempDir;

namespace {

// Kills this process on the spot, as a phone kills an app: no destructor runs.
[[noreturn]] void killNow() {
    raise(SIGKILL);
    // The compiler sees raise() as a call that can return, so this keeps the noreturn promise. It
    // also skips exit handlers, which belong to the parent's test run.
    _exit(0);
}

// Runs the body, which ends with killNow(), in a child process and waits for it.
void inKilledChild(const std::function<void()>& body) {
    // The child starts as a copy of the whole test process. A body has to open its own store
    // inside the child, since an SQLite connection must not be carried across a fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        // Reached when the body returns without killing itself. The child then ends normally, and
        // the signal check in the parent fails instead of passing a test that killed nothing.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A failed assertion here returns from this helper alone; the calling test goes on with its
    // remaining checks.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Stores are locals of the test bodies, so they are closed before the folder and the log held here
// go away. The log must outlive every store that writes to it.
class PrefsStoreTest : public ::testing::Test {
protected:
    std::string path() const { return dir.path() + "/prefs.db"; }
    TempDir dir;
    testing_support::QuietLog quiet;
};

}  // namespace

// Nothing is saved here: each read has to see the writes and deletions made just before it, and a
// missing key gives the caller's fallback.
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
        // Quotes, a semicolon and a comment sign would end or alter a statement built by pasting
        // the key into SQL. The key and the non-ASCII value come back whole only if they travel as
        // data.
        store.setString("quote's \"and\" ; DROP TABLE prefs; --", "한글 값");
        store.setString("gone", "x");
        ASSERT_TRUE(store.save());
        // "gone" is already in the file by now, so this save has to remove a stored row. Dropping
        // the key from memory would let it return on reopening.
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
        // The deletion and the new key go into one save, and their order matters: clearing the
        // table after writing the new key would lose it too, while skipping the clearing would
        // leave "old".
        store.deleteAll();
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
        auto built = engine::buildEngine(std::move(setup));
        engine::Engine& engine = *built;
        engine.prefs().setString("probe", "1");
        // One step and no call to save(): the value can be in the file afterwards only if the
        // frame itself committed it, as the kill leaves no destructor to do so.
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
        // The replacement has to be a working file, not just an empty view in memory. The last
        // reopening reads this key back from it.
        store.setString("IsInit", "True");
        EXPECT_TRUE(store.save());
    }
    EXPECT_TRUE(quiet.log.contains("damaged"));
    int kept = 0;
    // rfind with position 0 matches at the start of the name alone, so this counts names that
    // begin with the prefix. The rest of the name is left open.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++kept;
    EXPECT_EQ(kept, 1);
    PrefsStore reopened(path(), quiet.log);
    EXPECT_EQ(reopened.getString("IsInit"), "True");
}

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int filesStartingWith(const std::string& dir, const std::string& prefix) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
    return count;
}

// Counts log lines, not occurrences: a line that holds the fragment twice adds one. Tests use it
// to tell a message said once from one repeated at every try.
std::size_t linesContaining(const engine::Log& log, const std::string& fragment) {
    std::size_t count = 0;
    for (const auto& line : log.history())
        if (line.text.find(fragment) != std::string::npos) ++count;
    return count;
}

// Another program's connection that holds the store's write lock until released.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        // An exclusive transaction keeps other connections from writing and, in rollback journal
        // mode, from reading too. The result is kept because a test without the lock would prove
        // nothing; callers assert locked() first.
        locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockHolder() {
        release();
        sqlite3_close(db_);
    }
    bool locked() const { return locked_; }
    // May be called twice, as the destructor calls it again: the flag makes the second call do
    // nothing. The transaction wrote nothing, so committing it leaves the file's bytes as they
    // were.
    void release() {
        if (locked_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        locked_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

}  // namespace

TEST_F(PrefsStoreTest, StoreLockedForLongerThanTheWaitIsLeftAloneAndUsedInMemory) {
    {
        PrefsStore store(path(), quiet.log);
        store.setString("bookDownLoad", "[1,1,0,0,0,0,0,0,0,0]");
        ASSERT_TRUE(store.save());
    }
    // Taken after the first store has closed, so no write of its own can still change the file.
    // The later comparison then shows whether the second store touched anything.
    std::string before = fileBytes(path());
    {
        LockHolder other(path());
        ASSERT_TRUE(other.locked());
        // The lock outlives this store, so the wait of 0.3 runs out and both the opening and the
        // save below happen while the file is held.
        PrefsStore store(path(), quiet.log, 0.3);
        EXPECT_TRUE(store.inMemoryOnly());
        EXPECT_TRUE(quiet.log.contains("is locked by another program; waiting"));
        EXPECT_EQ(linesContaining(quiet.log, "still locked"), 1u);
        store.setString("bookDownLoad", "[0,0,0,0,0,0,0,0,0,0]");
        // A save in memory-only mode reports success although nothing reaches the file. A caller
        // that must know whether values will last has to ask inMemoryOnly().
        EXPECT_TRUE(store.save());
    }
    EXPECT_FALSE(quiet.log.contains("damaged"));
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.corrupt-"), 0);
    // A busy file must not be mistaken for a damaged one: moving it aside would take the saved
    // data from both programs. Hence no kept-aside file, the same bytes, and the old value on
    // reopening.
    EXPECT_EQ(fileBytes(path()), before);
    PrefsStore reopened(path(), quiet.log);
    EXPECT_FALSE(reopened.inMemoryOnly());
    EXPECT_EQ(reopened.getString("bookDownLoad"), "[1,1,0,0,0,0,0,0,0,0]");
}

TEST_F(PrefsStoreTest, StoreLockedForAMomentIsWaitedFor) {
    {
        PrefsStore store(path(), quiet.log);
        store.setString("IsInit", "True");
        ASSERT_TRUE(store.save());
    }
    LockHolder other(path());
    ASSERT_TRUE(other.locked());
    // The lock is let go after 600 ms, well inside the wait of 20 given to the store, so the
    // constructor blocks and then opens the real file.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        other.release();
    });
    PrefsStore store(path(), quiet.log, 20.0);
    // Joined before any check and before the lock holder is destroyed. A joinable thread that goes
    // out of scope ends the program, and the holder's flag would be used by two threads at once.
    releaser.join();
    EXPECT_TRUE(quiet.log.contains("waiting"));
    EXPECT_FALSE(store.inMemoryOnly());
    EXPECT_EQ(store.getString("IsInit"), "True");
}

TEST_F(PrefsStoreTest, OnlyFilesThatAreNoStoreOrDamagedAreKeptAside) {
    std::string good;
    {
        PrefsStore store(path(), quiet.log);
        // 200 values of 100 bytes are at least 20,000 bytes, enough to spread over several
        // database pages. The damage below needs pages beyond the first.
        for (int i = 0; i < 200; ++i) store.setString("key" + std::to_string(i), std::string(100, 'v'));
        ASSERT_TRUE(store.save());
    }
    good = fileBytes(path());
    ASSERT_GT(good.size(), 8192u);
    struct Case {
        const char* name;
        std::string bytes;
        bool keptAside;
    };
    std::string damagedPages = good;
    // The first 4096 bytes stay as they are, so the file still begins with a valid SQLite header.
    // The damage lies in what follows, and checking the header alone would accept the file.
    for (std::size_t i = 4096; i < damagedPages.size(); ++i) damagedPages[i] = static_cast<char>(i * 7);
    const Case cases[] = {
        {"not a database", "some bytes that are not a store at all, long enough to have a header", true},
        {"damaged pages", damagedPages, true},
        {"empty file", "", false},
        {"good store", good, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the store and whatever the previous case kept aside, so the count below belongs
        // to this case alone.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
        std::ofstream(path(), std::ios::binary) << c.bytes;
        PrefsStore store(path(), quiet.log);
        EXPECT_FALSE(store.inMemoryOnly());
        EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.corrupt-"), c.keptAside ? 1 : 0);
        // An empty file counts as a new database to SQLite, so it is no reason to keep anything
        // aside. For the good store the full key count shows that it was opened and not replaced.
        if (c.bytes == good) {
            EXPECT_EQ(store.keys().size(), 200u);
        }
    }
}

TEST_F(PrefsStoreTest, FirstStartOnAFullDiskSaysSoAndLeavesNoFiles) {
    auto disk = testing_support::SmallDisk::mount(256);
    if (!disk) GTEST_SKIP() << "needs root to mount a small file system";
    disk->fill();
    std::string store = disk->path() + "/prefs.db";
    // Three starts in a row, each with its own message, give the three log lines expected below. A
    // leftover from one start would also be met by the next.
    for (int start = 0; start < 3; ++start) {
        PrefsStore prefs(store, quiet.log);
        EXPECT_TRUE(prefs.inMemoryOnly());
        prefs.setString("IsInit", "True");
        EXPECT_EQ(prefs.getString("IsInit"), "True");
    }
    EXPECT_EQ(linesContaining(quiet.log, "the disk is full"), 3u);
    EXPECT_FALSE(quiet.log.contains("damaged"));
    // The prefix also matches a journal beside the database, so no half-made companion file may
    // stay behind either.
    EXPECT_EQ(filesStartingWith(disk->path(), "prefs.db"), 0);
}

TEST_F(PrefsStoreTest, SavesThatFailEveryFrameAreSaidOnceAndRetriedWithABackOff) {
    auto disk = testing_support::SmallDisk::mount(256);
    if (!disk) GTEST_SKIP() << "needs root to mount a small file system";
    std::string dataDir = disk->path() + "/app";
    // Moves the engine's data folder onto the small disk, so that filling that disk reaches its
    // store.
    auto tweak = [&](engine::EngineSetup& setup) { setup.dataDir = dataDir; };
    testing_support::EngineRig rig("", tweak);
    rig.engine().prefs().setString("bookVersion", "[1,0,0,0,0,0,0,0,0,0]");
    // This frame saves version 1 while there is room. The later failures therefore hit an existing
    // store, unlike a first start on a full disk.
    rig.frames(1);
    disk->fill();
    rig.engine().prefs().setString("bookVersion", "[2,0,0,0,0,0,0,0,0,0]");
    // 1800 frames are 30 seconds at 60 frames a second. A warning on each frame would give far
    // more than the single line allowed below.
    rig.frames(60 * 30);
    const engine::Log& log = rig.engine().log();
    EXPECT_EQ(linesContaining(log, "could not save"), 1u);
    // SQLite says this when a ROLLBACK runs with no transaction open, which can happen after a
    // full disk has made it roll back by itself.
    EXPECT_FALSE(log.contains("cannot rollback"));
    EXPECT_TRUE(rig.engine().prefs().hasUnsavedChanges());
    EXPECT_EQ(rig.engine().prefs().getString("bookVersion"), "[2,0,0,0,0,0,0,0,0,0]");

    disk->makeRoom();
    // 20 seconds give the next retry time to come due, as it may have been put off while the disk
    // was full. No new write is made: the pending change has to go out by itself.
    rig.frames(60 * 20);
    EXPECT_FALSE(rig.engine().prefs().hasUnsavedChanges());
    EXPECT_EQ(linesContaining(log, "saved again"), 1u);
    PrefsStore reopened(dataDir + "/prefs.db", quiet.log);
    EXPECT_EQ(reopened.getString("bookVersion"), "[2,0,0,0,0,0,0,0,0,0]");
}

TEST(RetryBackoff, WaitsDoubleUpToTheLongestAndCausesAreSaidOnce) {
    engine::RetryBackoff retry(1.0, 8.0);
    EXPECT_TRUE(retry.isDue(0));
    // True means that the cause is new and worth a log line; the same cause again gives false. Two
    // failures noted here do not lengthen the first wait, which is still 1 below: scheduleRetry()
    // does the doubling.
    EXPECT_TRUE(retry.noteFailure("disk full"));
    EXPECT_FALSE(retry.noteFailure("disk full"));
    double now = 0;
    std::vector<double> waits;
    for (int i = 0; i < 6; ++i) {
        retry.scheduleRetry(now);
        double at = now;
        while (!retry.isDue(now)) now += 0.25;
        waits.push_back(now - at);
    }
    // Exact comparison works because steps of 0.25 have no rounding error in binary. The wait
    // doubles from 1 to 8 and then stays there, so a fourth and later retry never waits longer.
    EXPECT_EQ(waits, (std::vector<double>{1, 2, 4, 8, 8, 8}));
    EXPECT_TRUE(retry.noteFailure("read-only"));
    EXPECT_TRUE(retry.noteSuccess());
    // True came back once, for the change from failing to working. After that success the old
    // cause "disk full" counts as new again, as the last check shows.
    EXPECT_FALSE(retry.noteSuccess());
    EXPECT_TRUE(retry.isDue(now));
    EXPECT_TRUE(retry.noteFailure("disk full"));
}

TEST_F(PrefsStoreTest, ALinkInTheStoresPlaceIsRemovedAndWhatItPointsToIsLeftAlone) {
    std::string outside = dir.path() + "/outside";
    std::string other = outside + "/other.db", folder = outside + "/folder", missing = outside + "/missing.db";
    struct Case {
        const char* what;
        std::string link;  // where the link stands
        std::string target;
    };
    const Case cases[] = {
        {"dangling", path(), missing},
        {"to a folder", path(), folder},
        {"to another database", path(), other},
        {"a journal dangling", path() + "-journal", missing},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(outside);
        // Removes the name itself and not a link's target. Without it the store left by the case
        // before would stand where the next link has to go.
        std::filesystem::remove(path());
        std::filesystem::create_directories(folder);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE other(x); INSERT INTO other VALUES(1)", nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before its bytes are read, so the copy for comparison is of a finished file.
        sqlite3_close(db);
        std::string otherBytes = testing_support::fileText(other);
        std::filesystem::create_symlink(c.target, c.link);
        {
            PrefsStore store(path(), quiet.log);
            EXPECT_FALSE(store.inMemoryOnly()) << c.what;
            store.setString("IsInit", "True");
            EXPECT_TRUE(store.save()) << c.what;
        }
        // symlink_status looks at the name itself. Plain status would follow a link and accept a
        // regular file at its far end, which is just what must not be there.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path()))) << c.what << ": a store of its own";
        EXPECT_EQ(PrefsStore(path(), quiet.log).getString("IsInit"), "True") << c.what;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(missing))) << c.what << ": nothing made where it pointed";
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.what;
        EXPECT_EQ(testing_support::fileText(other), otherBytes) << c.what << ": the other database byte for byte";
        EXPECT_TRUE(quiet.log.contains("was a link")) << c.what;
    }
}
