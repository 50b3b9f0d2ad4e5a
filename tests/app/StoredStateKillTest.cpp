#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/content/IniFile.h"
#include "app/content/PackInfo.h"
#include "app/core/PrefsValues.h"
#include "engine/storage/PrefsStore.h"
#include "tests/support/AppProcess.h"
#include "tests/support/DemoRoot.h"
#include "tests/support/PackFiles.h"
#include "tests/support/SmallDisk.h"

namespace fs = std::filesystem;
using testing_support::DemoService;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

constexpr const char* kFiles = "/sdcard/Android/data/kr.nura.science/files";
using Files = std::map<std::string, std::string>;

// What the prefs store says of the books: "bookDownLoad" and "bookVersion", ten each; a
// store that does not open, or a list that does not read, is a problem of its own.
struct StoredBooks {
    bool opened = false;
    std::string problem;
    std::vector<int> downloaded = std::vector<int>(10, 0);
    std::vector<int> versions = std::vector<int>(10, 0);
};

StoredBooks readStore(const std::string& dataDir) {
    StoredBooks stored;
    testing_support::QuietLog quiet;
    engine::PrefsStore prefs(dataDir + "/prefs.db", quiet.log);
    stored.opened = true;
    for (auto [key, list] : {std::pair{"bookDownLoad", &stored.downloaded}, std::pair{"bookVersion", &stored.versions}}) {
        if (!prefs.hasKey(key)) continue;
        auto parsed = PrefsValues::parseIntArray(prefs.getString(key));
        if (!parsed || parsed->size() != 10) stored.problem += std::string(key) + " reads '" + prefs.getString(key) + "'; ";
        else *list = *parsed;
    }
    return stored;
}

// The packs the service has given for a book, by version, each as its files.
using ServedPacks = std::map<int, std::map<int, Files>>;

// What is wrong with the stored state: a book folder that is not exactly one served pack
// of the version its info file names, a book stored as downloaded whose folder is not that
// pack at the stored version, or a store that does not read. Empty when all is sound.
std::string problemsOf(const std::string& dataDir, const ServedPacks& served) {
    std::string problems;
    StoredBooks stored = readStore(dataDir);
    problems += stored.problem;
    for (int slot = 0; slot < 10; ++slot) {
        char name[12];
        std::snprintf(name, sizeof name, "%02d", slot + 1);
        fs::path folder = fs::path(dataDir + kFiles) / "Data" / name;
        // An empty folder holds nothing half-written: the download makes it before it asks for a file.
        bool present = fs::exists(folder) && !fs::is_empty(folder);
        int version = -1;
        if (present) {
            IniFile ini;
            std::ifstream info(folder / "AssetBundleInfo.txt");
            ini.Load(info);
            version = PackInfo::read(ini).version;
            auto book = served.find(slot);
            auto pack = book == served.end() ? nullptr : &book->second;
            bool whole = pack && pack->contains(version) && testing_support::folderFiles(folder) == pack->at(version);
            if (!whole)
                problems += "book folder " + std::string(name) + " is not a whole served pack (version " + std::to_string(version) + "); ";
        }
        if (stored.downloaded[static_cast<std::size_t>(slot)] == 1 &&
            (!present || version != stored.versions[static_cast<std::size_t>(slot)]))
            problems += "book " + std::string(name) + " is stored as downloaded at version " +
                        std::to_string(stored.versions[static_cast<std::size_t>(slot)]) + " but its folder " +
                        (present ? "is at version " + std::to_string(version) : std::string("is not there")) + "; ";
    }
    return problems;
}

// The app's workload against the service, from what the store says: book 1 and book 2
// downloaded where they are not, book 1 deleted in delete mode, then the camera button,
// whose update pass brings book 2's newer pack, on to the camera.
std::string workload(const StoredBooks& stored) {
    std::string script = "until scene qel_Main timeout 20\nwait 0.1s\n";
    for (int slot : {0, 1}) {
        if (stored.downloaded[static_cast<std::size_t>(slot)] == 1) continue;
        std::string item = "Item_" + std::to_string(slot);
        script += "tap " + item +
                  "/Book_Front/DownLoad_Button\nuntil dialog timeout 5\ndialog press \"확인\"\n"
                  "until event item_state slot=" +
                  std::to_string(slot) + " state=DownLoad timeout 30\n";
    }
    script +=
        "tap TrashBtn\nuntil event item_state slot=0 state=Delete timeout 5\ntap Item_0/Book_Front/X_Button\n"
        "until event item_state slot=0 state=DeleteComplete timeout 5\nwait 0.5s\ntap TrashBtnOff\n"
        "until event item_state slot=0 state=NoDownLoad timeout 5\n"
        "tap CameraBtn\n";
    // Book 2 is stored as downloaded: its newer pack is offered before the camera opens.
    if (stored.downloaded[1] == 1) script += "until dialog timeout 10\ndialog press \"확인\"\n";
    script += "until scene qel_AR timeout 30\nquit\n";
    return script;
}

// Book 2's pack republished at a version: the demo pack's files, one of them changed so
// that each version's pack differs from the last.
Files publishBook2(const std::string& root, int version) {
    TempDir source;
    fs::copy(std::string(NURA_DEMO_ROOT) + "/../packs/02", source.path(), fs::copy_options::recursive);
    std::ofstream(source.path() + "/qel_002_01.bundle") << "book 2, version " << version << "\n"
                                                        << testing_support::patterned(200000, 'a' + static_cast<char>(version % 20));
    std::string out = root + "/packs/02";
    fs::remove_all(out);
    std::string command =
        std::string(NURA_PACK_BIN) + " --version " + std::to_string(version) + " '" + source.path() + "' '" + out + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return testing_support::folderFiles(out);
}

// Kills the app that many seconds after its start, unless it has ended by then.
void killAt(pid_t app, double seconds) {
    auto due = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < due) {
        if (waitpid(app, nullptr, WNOHANG) == app) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(app, SIGKILL);
    waitpid(app, nullptr, 0);
}

// The first run: through the first-run help and the popup, then the whole workload once.
// Its length is the span the kills are spread over.
double firstRun(const TempDir& dir, const DemoService& demo) {
    std::string script = workload(StoredBooks());
    script.insert(script.find("wait 0.1s\n") + 10, "tap FirstHelpCloseBtn\nwait 0.3s\ntap AR_Popup/Card/Left_Btn\nwait 0.3s\n");
    auto began = std::chrono::steady_clock::now();
    RunResult run = testing_support::runApp(dir, script, demo.flag());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// One app against a content service and a catalogue of its own, with its own data folder.
class KilledApp {
public:
    KilledApp() : demo_(root_.path()), data_(dir_.path() + "/data") {
        served_[0][1] = testing_support::folderFiles(root_.path() + "/packs/01");
        served_[1][book2Version_] = publishBook2(root_.path(), book2Version_);
    }
    bool ready() const { return root_.ok(); }
    double firstRun() { return ::firstRun(dir_, demo_); }
    std::string problems() const { return problemsOf(data_, served_); }

    // Started again and killed at each moment (seconds after its start), its state checked
    // after each kill; stops at the first problem, which it returns.
    std::string killAt(const std::vector<double>& moments) {
        for (std::size_t kill = 0; kill < moments.size(); ++kill) {
            StoredBooks stored = readStore(data_);
            keepAnUpdateAhead(stored);
            pid_t app = testing_support::startApp(dir_, workload(stored), demo_.flag());
            ::killAt(app, moments[kill]);
            std::string found = problems();
            if (!found.empty()) return "after kill " + std::to_string(kill + 1) + " at " + std::to_string(moments[kill]) + " s: " + found;
        }
        return "";
    }

    // The whole workload from where the kills left it, without a kill.
    void lastRun() {
        StoredBooks stored = readStore(data_);
        keepAnUpdateAhead(stored);
        RunResult last = testing_support::runApp(dir_, workload(stored), demo_.flag());
        ASSERT_EQ(last.exitCode, 0) << last.output;
        EXPECT_EQ(problems(), "");
        StoredBooks after = readStore(data_);
        EXPECT_EQ(after.downloaded[0], 0) << "book 1 deleted";
        EXPECT_EQ(after.downloaded[1], 1);
        EXPECT_EQ(after.versions[1], book2Version_) << "book 2 updated to the newest";
        std::vector<std::string> leftovers;
        for (const auto& entry : fs::directory_iterator(data_ + kFiles + "/Data"))
            if (entry.path().filename().string().front() == '.') leftovers.push_back(entry.path().filename().string());
        EXPECT_TRUE(leftovers.empty()) << leftovers.front();
    }

private:
    // An update is always to be had: book 2 is republished once the device holds its newest pack.
    void keepAnUpdateAhead(const StoredBooks& stored) {
        if (stored.downloaded[1] != 1 || stored.versions[1] != book2Version_) return;
        ++book2Version_;
        served_[1][book2Version_] = publishBook2(root_.path(), book2Version_);
    }

    testing_support::DemoRoot root_;
    DemoService demo_;
    TempDir dir_;
    std::string data_;
    ServedPacks served_;
    int book2Version_ = 2;
};

}  // namespace

// The app killed at fifty moments spread over its workload (downloads, a delete, an update),
// started again after each, and its stored state checked after every kill: the store
// opens, each book folder is exactly one served pack, and the store agrees with the
// folders. Two apps, each with its own service and data folder, take the kills by turns
// side by side, which halves the time. A last run without a kill does the whole workload
// from where the kills left each of them.
TEST(StoredState, SurvivesFiftyKillsAtRandomMoments) {
    constexpr int kKills = 50;
    constexpr std::size_t kApps = 2;
    std::vector<std::unique_ptr<KilledApp>> apps;
    for (std::size_t i = 0; i < kApps; ++i) apps.push_back(std::make_unique<KilledApp>());
    for (const auto& app : apps) ASSERT_TRUE(app->ready());
    double span = 0;
    for (const auto& app : apps) {
        span = std::max(span, app->firstRun());
        ASSERT_EQ(app->problems(), "");
    }

    unsigned seed = std::random_device{}();
    if (const char* fixed = std::getenv("NURA_KILL_SEED")) seed = static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
    std::printf("kill test: seed %u (NURA_KILL_SEED=%u repeats it), kills over %.2f s\n", seed, seed, span);
    std::mt19937 random(seed);
    // One moment in each fiftieth of the span, in a shuffled order, dealt to the apps by turns.
    std::vector<int> shares(kKills);
    std::iota(shares.begin(), shares.end(), 0);
    std::shuffle(shares.begin(), shares.end(), random);
    std::uniform_real_distribution<double> within(0.0, 1.0);
    std::vector<std::vector<double>> moments(kApps);
    for (int kill = 0; kill < kKills; ++kill)
        moments[static_cast<std::size_t>(kill) % kApps].push_back(span * (shares[static_cast<std::size_t>(kill)] + within(random)) /
                                                                  kKills);

    std::vector<std::string> problems(kApps);
    std::vector<std::thread> lanes;
    for (std::size_t i = 0; i < kApps; ++i) lanes.emplace_back([&, i] { problems[i] = apps[i]->killAt(moments[i]); });
    for (auto& lane : lanes) lane.join();
    for (std::size_t i = 0; i < kApps; ++i) EXPECT_EQ(problems[i], "") << "app " << i + 1 << " (seed " << seed << ")";
    for (const auto& app : apps) app->lastRun();
}

// The data folder on a small disk: book 1 comes down while there is room; with the disk
// then full, or all but full, the app still starts, book 2's download ends with a message
// about the room, and book 1 and what the store said of it stay as they were.
TEST(StoredState, AFullDataFolderFailsTheDownloadWithItsMessageAndLosesNothing) {
    struct Case {
        std::size_t leaveKilobytes;
        const char* message;
    };
    // With no byte left not even the pack's info file can be kept; with a little room it is,
    // and the pack is weighed against the room before any of it is asked for.
    for (Case c : {Case{0, "콘텐츠를 저장하지 못하였습니다."}, Case{300, "저장 공간이 부족합니다."}}) {
        SCOPED_TRACE(std::to_string(c.leaveKilobytes) + " KB left");
        auto disk = testing_support::SmallDisk::mount(6 * 1024);
        if (!disk) GTEST_SKIP() << "a small disk of its own needs a tmpfs mount, and that needs root";
        testing_support::DemoRoot root;
        ASSERT_TRUE(root.ok());
        DemoService demo{root.path()};
        ServedPacks served;
        served[0][1] = testing_support::folderFiles(root.path() + "/packs/01");
        served[1][1] = testing_support::folderFiles(root.path() + "/packs/02");
        TempDir dir;
        fs::create_symlink(disk->path(), dir.path() + "/data");
        std::string data = dir.path() + "/data";
        RunResult first = testing_support::runApp(dir,
                                                  "until scene qel_Main timeout 20\nwait 0.1s\ntap FirstHelpCloseBtn\nwait 0.3s\n"
                                                  "tap AR_Popup/Card/Left_Btn\nwait 0.3s\ntap Item_0/Book_Front/DownLoad_Button\n"
                                                  "until dialog timeout 5\ndialog press \"확인\"\n"
                                                  "until event item_state slot=0 state=DownLoad timeout 30\nquit\n",
                                                  demo.flag());
        ASSERT_EQ(first.exitCode, 0) << first.output;
        ASSERT_EQ(problemsOf(data, served), "");
        Files bookBefore = testing_support::folderFiles(data + kFiles + "/Data/01");

        disk->fill(c.leaveKilobytes);
        RunResult full = testing_support::runApp(dir,
                                                 "until scene qel_Main timeout 20\nwait 0.1s\ntap Item_1/Book_Front/DownLoad_Button\n"
                                                 "until dialog timeout 5\ndialog press \"확인\"\nuntil dialog timeout 10\n"
                                                 "dialog press \"확인\"\nwait 0.5s\nquit\n",
                                                 demo.flag());
        disk->makeRoom();
        EXPECT_EQ(full.exitCode, 0) << full.output;
        std::vector<std::string> messages;
        for (const auto& e : full.trace)
            if (e["event"] == "dialog") messages.push_back(e["message"]);
        ASSERT_EQ(messages.size(), 2u) << full.output;
        EXPECT_TRUE(messages[1].starts_with(c.message)) << messages[1];
        EXPECT_EQ(problemsOf(data, served), "");
        EXPECT_TRUE(testing_support::folderFiles(data + kFiles + "/Data/01") == bookBefore) << "book 1, byte for byte";
        StoredBooks stored = readStore(data);
        EXPECT_EQ(stored.downloaded, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(stored.versions, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_FALSE(fs::exists(data + kFiles + "/Data/02") && !fs::is_empty(data + kFiles + "/Data/02"));
    }
}
