/*
 * Exercises the build's install and package steps from outside, in temporary folders, judging them
 * by exit codes, printed output and the files left behind. Shell commands pass through runCommand,
 * and install uses it to put a fresh tree under a prefix. The first test moves such a tree, starts
 * its service through InstalledService and, once the service has written its port, runs the app
 * against it. The second damages a tree to see the app refuse it, and the third unpacks nothing
 * but reads the package's listing and control fields.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/core/AppVersion.h"
#include "app/core/ResourceFolder.h"
#include "tests/support/EngineRig.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// A command's exit code and what it printed.
struct Ran {
    // Stays -1 when the command could not be started or was ended by a signal; an exit code lies
    // between 0 and 255, so the two can't be confused.
    int code = -1;
    std::string output;
};

// The redirect is added at the end of the string, so in a chain such as "cd ... && cpack ..." it
// covers the last command.
Ran runCommand(const std::string& command) {
    Ran ran;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return ran;
    // Reading to the end before pclose keeps the command from blocking on a full pipe. A line
    // longer than 4095 characters arrives in pieces that are joined again here.
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) ran.output += buffer;
    int status = pclose(pipe);
    // pclose gives a wait status, not the exit code: on Linux an exit code of 1 comes back as 256,
    // which WEXITSTATUS turns into 1.
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// The build installed under a prefix of its own.
Ran install(const std::string& prefix) {
    return runCommand("cmake --install '" + std::string(NURA_BUILD_DIR) + "' --prefix '" + prefix + "'");
}

// The installed content service on a free port, serving the installed demo catalogue.
class InstalledService {
public:
    // Returns once the port is known or the wait is over; a caller must check that port() is above
    // 0 before using it.
    explicit InstalledService(const std::string& prefix) {
        // Built before the fork, so parent and child name the same file.
        std::string portFile = dir_.path() + "/port";
        pid_ = fork();
        if (pid_ == 0) {
            std::string program = prefix + "/bin/nura-service", root = prefix + "/share/nura/demo";
            // The child leaves by _exit, which skips the exit handlers and unflushed buffers it
            // inherited from the test process. By the shell's convention 126 and 127 mark a
            // program that could not be run.
            if (!freopen("/dev/null", "w", stdout)) _exit(126);
            execl(program.c_str(), "nura-service", "--root", root.c_str(), "--port", "0", "--port-file", portFile.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Up to 500 tries of 10 ms, about five seconds. While the file is absent or empty the read
        // fails and port_ stays 0, which keeps the loop going.
        for (int i = 0; i < 500 && port_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream(portFile) >> port_;
        }
    }
    // Waiting after the signal reaps the child and makes sure it has ended before dir_, destroyed
    // after this body, goes away.
    ~InstalledService() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

private:
    TempDir dir_;
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace

// Installed, then moved elsewhere: the app finds its resources beside itself and runs the
// start road against the installed content service serving the installed demo catalogue.
TEST(Install, AMovedInstallRunsTheStartRoadAgainstItsOwnDemoCatalogue) {
    TempDir dir;
    std::string prefix = dir.path() + "/first", moved = dir.path() + "/elsewhere";
    Ran installed = install(prefix);
    ASSERT_EQ(installed.code, 0) << installed.output;
    // After the rename nothing is left at the first prefix, so a path fixed at install time would
    // lead nowhere.
    fs::rename(prefix, moved);
    for (const char* program : {"bin/nura", "bin/nura-service", "bin/nura-pack"})
        EXPECT_TRUE(fs::exists(fs::path(moved) / program)) << program;
    EXPECT_TRUE(ResourceFolder::missing(moved + "/share/nura").empty());
    EXPECT_TRUE(fs::exists(moved + "/share/nura/demo/service/2131/list_cdn.json"));
    EXPECT_TRUE(fs::exists(moved + "/share/nura/demo/packs/01/AssetBundleInfo.txt"));

    // Declared after dir, so the service is stopped before dir is destroyed.
    InstalledService service(moved);
    ASSERT_GT(service.port(), 0);
    // Only the script comes from the source tree; program, resources and catalogue are those of
    // the moved install.
    Ran run = runCommand("'" + moved + "/bin/nura' --headless --fps 200 --data-dir '" + dir.path() + "/data' --service http://127.0.0.1:" +
                         std::to_string(service.port()) + " --script '" + NURA_SOURCE_DIR + "/demo/start-road.script'");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("resources: " + moved + "/share/nura"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("scene loaded: qel_Main"), std::string::npos) << run.output;
    // Looked for separately, since an exit code of 0 alone doesn't show that no error was printed.
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
}

// A tree without its resources says where it looked and what each place lacks, and stops.
TEST(Install, WithoutItsResourcesTheAppSaysWhereItLookedAndWhatIsMissing) {
    TempDir dir;
    std::string prefix = dir.path() + "/tree";
    ASSERT_EQ(install(prefix).code, 0);
    // With one file gone the folder still exists, so the app has to check its contents to notice.
    fs::remove(prefix + "/share/nura/clips/BtnSnd.wav");
    Ran run = runCommand("'" + prefix + "/bin/nura' --headless --data-dir '" + dir.path() + "/data' --max-frames 5");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("no whole resource folder"), std::string::npos) << run.output;
    // The closing newline pins the end of the message: BtnSnd.wav must be the last thing named for
    // this folder.
    EXPECT_NE(run.output.find(prefix + "/share/nura: no clips/BtnSnd.wav\n"), std::string::npos) << run.output;
}

// The Debian package holds the programs, the tracker library, the resources, the demo
// catalogue, the menu entry, the metainfo and every icon; both validators pass.
TEST(Install, ThePackageHoldsWhatTheMenuEntryNeedsAndItsFilesValidate) {
    TempDir dir;
    Ran packed = runCommand("cd '" + dir.path() + "' && cpack -G DEB --config '" + NURA_BUILD_DIR + "/CPackConfig.cmake' -B '" +
                            dir.path() + "' -D CPACK_OUTPUT_FILE_PREFIX='" + dir.path() + "'");
    ASSERT_EQ(packed.code, 0) << packed.output;
    std::string deb = dir.path() + "/nura_" + AppVersion::kName + "_amd64.deb";
    ASSERT_TRUE(fs::exists(deb)) << packed.output;
    Ran files = runCommand("dpkg-deb -c '" + deb + "'");
    ASSERT_EQ(files.code, 0) << files.output;
    // The listing ends each line with the path, so the space and newline around it demand a whole
    // match. Without them "./usr/bin/nura" would also be found inside "./usr/bin/nura-service".
    for (std::string path : {"./usr/bin/nura", "./usr/bin/nura-service", "./usr/bin/nura-pack", "./usr/lib/nura/libpvAugmentedVision.so",
                             "./usr/share/nura/clips/BtnSnd.wav", "./usr/share/nura/sprites/Cover_01.png",
                             "./usr/share/nura/tracking/qel_000_03_3D.bytes", "./usr/share/nura/demo/packs/01/AssetBundleInfo.txt",
                             "./usr/share/applications/kr.nura.science.desktop", "./usr/share/metainfo/kr.nura.science.metainfo.xml"})
        EXPECT_NE(files.output.find(" " + path + "\n"), std::string::npos) << path;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        std::string icon = "./usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/kr.nura.science.png";
        EXPECT_NE(files.output.find(" " + icon + "\n"), std::string::npos) << icon;
    }
    // Asked for two fields, dpkg-deb prints each with its name in front; asked for one, it would
    // print the bare value and "Version: " would not be found.
    Ran control = runCommand("dpkg-deb -f '" + deb + "' Version Depends");
    EXPECT_NE(control.output.find(std::string("Version: ") + AppVersion::kName), std::string::npos) << control.output;
    EXPECT_NE(control.output.find("libsdl2-2.0-0"), std::string::npos) << "computed from the links: " << control.output;
    EXPECT_NE(control.output.find("fonts-nanum"), std::string::npos) << control.output;

    // Hints and warnings leave the validator's exit code at 0, hence the second check that it
    // printed nothing.
    Ran entry = runCommand(std::string("desktop-file-validate '") + NURA_SOURCE_DIR + "/desktop/kr.nura.science.desktop'");
    EXPECT_EQ(entry.code, 0) << entry.output;
    EXPECT_EQ(entry.output, "") << "not even a hint";
    // With --no-net the validator doesn't try the links in the file, so the result doesn't depend
    // on a network.
    Ran metainfo = runCommand(std::string("appstreamcli validate --no-net '") + NURA_BUILD_DIR + "/desktop/kr.nura.science.metainfo.xml'");
    EXPECT_EQ(metainfo.code, 0) << metainfo.output;
}
