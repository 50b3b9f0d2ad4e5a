/*
 * Checks the content service over real HTTP, first as an object inside the test and then as the
 * built program in a process of its own. The fixture lays out a small root folder, starts a
 * service on a free port and points a client at it, so a test of that group just sends requests
 * and compares status, headers and body. The log is read after the service has stopped. The
 * program's tests learn the port from a file that it writes, and judge it by its exit code.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/EngineRig.h"
#include "tools/ContentService.h"

using testing_support::TempDir;

namespace {

// The order of the members matters: the service is built from the root folder and the log, so both
// are declared before it. Destruction runs the other way, the client first and the folder last.
class ContentServiceTest : public ::testing::Test {
protected:
    // The files are in place before the service starts. Port 0 lets the system pick a free one,
    // which port() then tells, so tests can run side by side.
    void SetUp() override {
        write("service/2131/version.json", R"({"Version":13})");
        // "{base}" stands in the file as it is; the answer is expected to carry the service's own
        // address in its place.
        write("service/2131/list_cdn.json", R"([{"Url":"{base}/packs/","Path":"01/","use":true}])");
        write("packs/01/AssetBundleInfo.txt", "[VerSion]\nVer=1\n");
        // The range cases below are worked out from this size of 300000 bytes, so the two have to
        // change together.
        std::string big(300000, 'x');
        write("packs/01/big.bundle", big);
        ASSERT_TRUE(service.start("127.0.0.1", 0));
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
    }
    void write(const std::string& path, const std::string& text) {
        auto full = std::filesystem::path(root.path()) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }

    TempDir root;
    std::ostringstream log;
    ContentService service{root.path(), log};
    std::unique_ptr<httplib::Client> client;
};

}  // namespace

TEST_F(ContentServiceTest, AnswersTheServiceQuestionsOfAnAppId) {
    auto version = client->Get("/service/version.aspx?appid=2131");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->body, R"({"Version":13})");

    auto list = client->Get("/service/list_cdn.aspx?appid=2131");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, "[{\"Url\":\"" + service.baseUrl() + "/packs/\",\"Path\":\"01/\",\"use\":true}]");
    service.stop();  // a request is logged once it has been answered: all are, once it has stopped
    EXPECT_NE(log.str().find("GET /service/list_cdn.aspx?appid=2131 -> 200"), std::string::npos);
}

// An id that is absent is a bad request (400), while one that is not known is not found (404). The
// encoded "..%2F..%2Fetc" is decoded before it is repeated in the message, and is treated as one
// more unknown id.
TEST_F(ContentServiceTest, MissingOrWrongAppIdIsAClearError) {
    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"/service/version.aspx", 400, "appid is missing\n"},
        {"/service/version.aspx?appid=9999", 404, "unknown appid '9999'\n"},
        {"/service/list_cdn.aspx?appid=..%2F..%2Fetc", 404, "unknown appid '../../etc'\n"},
    };
    for (const auto& c : cases) {
        auto answer = client->Get(c.path);
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, c.status) << c.path;
        EXPECT_EQ(answer->body, c.body) << c.path;
    }
}

TEST_F(ContentServiceTest, ServesPackFilesWholeAndNothingOutsideTheRoot) {
    auto info = client->Get("/packs/01/AssetBundleInfo.txt");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->body, "[VerSion]\nVer=1\n");
    auto big = client->Get("/packs/01/big.bundle");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->body.size(), 300000u);
    EXPECT_EQ(big->get_header_value("Content-Length"), "300000");

    // Lies beside the root, in its parent folder, so a path that climbs one step would reach it.
    // The fixture's own folder does not cover it, hence the removal at the end.
    std::ofstream(std::filesystem::path(root.path()).parent_path() / "outside-secret.txt") << "secret";
    // A link inside the root that leads out of it: the request has no ".." in it, so looking at
    // the path's text alone would let it through.
    std::filesystem::create_directory_symlink("/etc", std::filesystem::path(root.path()) / "etc-link");
    // The last two are ordinary misses: a folder, which is not listed, and a name that does not
    // exist.
    for (const char* path : {"/../outside-secret.txt", "/packs/../../outside-secret.txt", "/%2e%2e/outside-secret.txt",
                             "/etc-link/hostname", "/packs/01", "/packs/01/missing.bundle"}) {
        auto answer = client->Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
        EXPECT_EQ(answer->body.find("secret"), std::string::npos) << path;
    }
    std::filesystem::remove(std::filesystem::path(root.path()).parent_path() / "outside-secret.txt");
}

TEST_F(ContentServiceTest, AnswersRangesWithValidatorsSoThatAClientCanResume) {
    auto whole = client->Get("/packs/01/big.bundle");
    ASSERT_TRUE(whole);
    std::string etag = whole->get_header_value("ETag"), modified = whole->get_header_value("Last-Modified");
    EXPECT_FALSE(etag.empty());
    EXPECT_NE(modified.find("GMT"), std::string::npos) << modified;
    // The default range fits the rows that ask for "bytes=100000-"; a row with another 206 answer
    // gives its own.
    struct Case {
        const char* what;
        httplib::Headers headers;
        int status;
        std::size_t bytes;
        const char* contentRange = "bytes 100000-299999/300000";  // of a 206
    };
    // Both ends of a range count: from 100000 to 299999 is 200000 bytes. "-100" means the last
    // hundred, 299900 to 299999. A range that reaches past either end is cut to the file, so
    // "-400000" is all of it, still as a 206. One that holds no byte of the file is a 416.
    const Case cases[] = {
        {"the rest", {{"Range", "bytes=100000-"}}, 206, 200000},
        {"the rest while the tag holds", {{"Range", "bytes=100000-"}, {"If-Range", etag}}, 206, 200000},
        {"the rest while the date holds", {{"Range", "bytes=100000-"}, {"If-Range", modified}}, 206, 200000},
        {"a tag that no longer holds: the whole file", {{"Range", "bytes=100000-"}, {"If-Range", "\"old\""}}, 200, 300000},
        {"past the end", {{"Range", "bytes=300000-"}}, 416, 0},
        // One range is answered, never several: those get the whole file.
        {"several ranges: the whole file", {{"Range", "bytes=0-9,20-29"}}, 200, 300000},
        {"the last 0 bytes", {{"Range", "bytes=-0"}}, 416, 0},
        {"the last 100 bytes", {{"Range", "bytes=-100"}}, 206, 100, "bytes 299900-299999/300000"},
        {"more than the file's last bytes", {{"Range", "bytes=-400000"}}, 206, 300000, "bytes 0-299999/300000"},
        {"an end past the file's", {{"Range", "bytes=299990-400000"}}, 206, 10, "bytes 299990-299999/300000"},
    };
    for (const auto& c : cases) {
        auto answer = client->Get("/packs/01/big.bundle", c.headers);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
        EXPECT_EQ(answer->body.size(), c.bytes) << c.what;
        if (c.status == 206) {
            EXPECT_EQ(answer->get_header_value("Content-Range"), c.contentRange) << c.what;
            EXPECT_EQ(answer->get_header_value("Content-Length"), std::to_string(c.bytes)) << c.what;
        }
        // A refused range still tells the real size, from which a client can see that it already
        // has the whole file.
        if (c.status == 416) {
            EXPECT_EQ(answer->get_header_value("Content-Range"), "bytes */300000") << c.what;
        }
    }
}

TEST(ContentServiceProgram, TellsItsPortAndStopsOnAnInterrupt) {
    TempDir root;
    std::string portFile = root.path() + "/port";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child becomes the program. execl returns only when it fails, and _exit then ends the
    // child at once, so that it does not go on running the tests as a second copy.
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execl(NURA_SERVICE_BIN, "nura-service", "--root", root.path().c_str(), "--port", "0", "--port-file", portFile.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int port = 0;
    // Waits up to 200 times 10 ms, about two seconds. While the file is absent or empty the read
    // leaves the port at 0, and the loop goes round again.
    for (int i = 0; i < 200 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream(portFile) >> port;
    }
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    // The root is empty, so no app id is known; a 404 is enough to show that the program is
    // answering on the port it told.
    auto answer = client.Get("/service/version.aspx?appid=1");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // It has to end by itself with code 0. Death by the signal would fail WIFEXITED, so the
    // program must handle SIGTERM. waitpid also clears the ended child away.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// "80x" starts with a valid number, so a lenient reading would take it as port 80; the whole word
// has to be a number. Exit code 2 is the one for a command line that is refused.
TEST(ContentServiceProgram, RefusesABadCommandLine) {
    std::string command = std::string(NURA_SERVICE_BIN) + " --port 80x > /dev/null 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}
