/*
 * Drives the engine's web client against HTTP servers run by the tests, and checks what a request
 * reports and what a download leaves on disk. A typical test registers handlers, starts its
 * server, builds an EngineRig, begins a request and steps frames through untilDone before reading
 * the result. Well-formed answers come from httplib handlers, while cut or odd ones are spelled
 * out byte for byte for RawAnswerServer. The resume tests share Resumable, which serves one
 * patterned file under an entity tag. Two further groups check the SHA-256 digest alone and on its
 * background thread, since a download is held to such a hash.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"
#include "tests/support/EngineRig.h"
#include "tests/support/TestHttpServer.h"

#include "engine/net/BackgroundDigest.h"
#include "engine/net/Sha256.h"
#include "engine/net/WebClient.h"

using testing_support::EngineRig;
using testing_support::RawAnswerServer;
using testing_support::TestHttpServer;

namespace {
// Steps frames until the request is done; the network runs on real time, so each frame
// also gives it a moment. Returns the number of frames it took.
int untilDone(EngineRig& rig, const engine::WebRequest& request) {
    // The cap keeps a request that does not end from hanging the test: after 5000 frames, at least
    // five seconds of sleep, the loop gives up with isDone() still false. Callers therefore check
    // the request afterwards.
    int frames = 0;
    for (; !request.isDone() && frames < 5000; ++frames) {
        rig.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}
}  // namespace

TEST(WebClient, GetReturnsTheBodyAndStatusAndIsTraced) {
    TestHttpServer http;
    http.server.Get("/service/version.aspx", [](const httplib::Request& req, httplib::Response& res) {
        // The appid is echoed from the query, so the expected body also proves that the query
        // string reached the server.
        res.set_content("{\"Version\":13,\"appid\":\"" + req.get_param_value("appid") + "\"}", "application/json");
    });
    http.start();
    testing_support::TempDir traceDir;
    std::string trace = traceDir.path() + "/t.jsonl";
    {
        // The rig lives in this inner block so that it is destroyed before the trace file is read
        // back below.
        EngineRig rig(trace);
        auto request = rig.engine().web().get(http.url("/service/version.aspx?appid=2131"));
        EXPECT_FALSE(request->isDone()) << "the frame is never blocked";
        untilDone(rig, *request);
        ASSERT_TRUE(request->isDone());
        EXPECT_FALSE(request->failed()) << request->error();
        EXPECT_EQ(request->status(), 200);
        EXPECT_EQ(request->text(), "{\"Version\":13,\"appid\":\"2131\"}");
        EXPECT_EQ(request->bytes().size(), request->text().size());
        EXPECT_FLOAT_EQ(request->progress(), 1.0f);
    }
    std::ifstream in(trace);
    std::string line;
    bool traced = false;
    while (std::getline(in, line)) {
        // The parsed line is not const, so asking for a key it lacks gives null instead of
        // failing; a line without "event" is passed over like another event.
        auto e = nlohmann::json::parse(line);
        if (e["event"] != "request") continue;
        // Assigned afresh for each request event, so the last one decides. A trace with no such
        // event leaves it false and the test fails.
        traced = e["method"] == "GET" && e["status"] == 200 && e["error"].is_null() &&
                 e["bytes"] == std::string("{\"Version\":13,\"appid\":\"2131\"}").size();
    }
    EXPECT_TRUE(traced);
}

TEST(WebClient, PostSendsUrlEncodedFieldsInTheirOrder) {
    TestHttpServer http;
    std::string received;
    http.server.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        // The raw body is kept undecoded, because the test is about the exact bytes sent.
        received = req.body;
        res.set_content("ok", "text/plain");
    });
    http.start();
    EngineRig rig;
    auto request = rig.engine().web().postForm(http.url("/form"), {{"name", "책 1"}, {"a&b", "=?"}});
    untilDone(rig, *request);
    EXPECT_FALSE(request->failed()) << request->error();
    // The Korean letter becomes its three UTF-8 bytes, and a space becomes %20, not a plus. The
    // "&" and "=" inside names and values are escaped, so the bare ones left are the separators.
    EXPECT_EQ(received, "name=%EC%B1%85%201&a%26b=%3D%3F");

    // The string still holds the first form at this point, so finding it empty proves that the
    // second post arrived, and with no body.
    auto empty = rig.engine().web().postForm(http.url("/form"), {});
    untilDone(rig, *empty);
    EXPECT_EQ(received, "");
}

TEST(WebClient, FailuresAreDoneWithTheirErrorText) {
    TestHttpServer http;
    http.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such pack", "text/plain");
    });
    http.server.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    http.start();
    // Announces 100 bytes but sends 11. The status line has arrived by then, so the request fails
    // and still reports status 200.
    RawAnswerServer shortBody("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part");
    testing_support::ClosedPort nobody;

    struct Case {
        std::string url;
        std::string errorFragment;
        // Stays 0 where no answer came at all: a refused connection, or an address turned down
        // before anything is sent.
        long status;
    };
    const Case cases[] = {
        {http.url("/missing"), "HTTP error 404", 404},
        {http.url("/broken"), "HTTP error 500", 500},
        {shortBody.url(), "Transferred a partial file", 200},
        {"http://127.0.0.1:" + std::to_string(nobody.port()) + "/", "Couldn't connect", 0},
        {"gopher://127.0.0.1/", engine::WebClient::kNotAWebAddress, 0},
    };
    EngineRig rig;
    for (const auto& c : cases) {
        auto request = rig.engine().web().get(c.url);
        untilDone(rig, *request);
        ASSERT_TRUE(request->isDone()) << c.url;
        EXPECT_TRUE(request->failed()) << c.url;
        EXPECT_NE(request->error().find(c.errorFragment), std::string::npos) << c.url << ": " << request->error();
        EXPECT_EQ(request->status(), c.status) << c.url;
    }
}

TEST(WebClient, SeveralRequestsRunAtOnce) {
    TestHttpServer http;
    http.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // The gap between the two answers. The check that the slow one is still pending holds as
        // long as the fast one arrives within this second.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        res.set_content("slow", "text/plain");
    });
    http.server.Get("/fast", [](const httplib::Request&, httplib::Response& res) { res.set_content("fast", "text/plain"); });
    http.start();
    EngineRig rig;
    // Started first, so a client that served its requests one after another would finish this one
    // before the fast one and fail the test.
    auto slow = rig.engine().web().get(http.url("/slow"));
    auto fast = rig.engine().web().get(http.url("/fast"));
    untilDone(rig, *fast);
    EXPECT_TRUE(fast->isDone());
    EXPECT_FALSE(slow->isDone()) << "the fast answer did not wait for the slow one";
    untilDone(rig, *slow);
    EXPECT_EQ(slow->text(), "slow");
}

TEST(WebClient, DownloadWritesTheBodyToItsFileAsItArrives) {
    TestHttpServer http;
    // 3145745 bytes, 17 past a round 3 MiB, so the body does not end on a block boundary and a
    // lost tail would show.
    std::string big(3 * 1024 * 1024 + 17, 'b');
    http.server.Get("/pack/big.bundle",
                    [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "application/octet-stream"); });
    http.start();
    testing_support::TempDir dir;
    EngineRig rig;
    auto request = rig.engine().web().download(http.url("/pack/big.bundle"), dir.path() + "/big.bundle");
    untilDone(rig, *request);
    ASSERT_FALSE(request->failed()) << request->error();
    EXPECT_TRUE(request->text().empty()) << "the body is not kept in memory";
    // The size counts the bytes that arrived, even though text() is empty for a download.
    EXPECT_EQ(request->size(), big.size());
    std::ifstream in(dir.path() + "/big.bundle", std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, big);
}

TEST(WebClient, FailedDownloadsLeaveNoFile) {
    TestHttpServer http;
    http.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    http.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(200000, 'x'), "application/octet-stream");
    });
    http.start();
    // Here the file has been begun when the connection ends: 14 of 5000 bytes arrive. With
    // keepPartial left at its default, they must be removed again.
    RawAnswerServer cut("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nonly the start");
    testing_support::TempDir dir;
    struct Case {
        std::string url;
        std::string file;
        std::string errorFragment;
    };
    const Case cases[] = {
        {http.url("/missing"), dir.path() + "/a.bundle", "HTTP error 404"},
        {cut.url(), dir.path() + "/b.bundle", "partial file"},
        {http.url("/big"), dir.path() + "/no/such/folder/c.bundle", "cannot write"},
    };
    EngineRig rig;
    // The cases fail at different stages: on the status, in the middle of the body, and when the
    // target's folder does not exist although the server answers properly.
    for (const auto& c : cases) {
        auto request = rig.engine().web().download(c.url, c.file);
        untilDone(rig, *request);
        ASSERT_TRUE(request->isDone()) << c.url;
        EXPECT_TRUE(request->failed()) << c.url;
        EXPECT_NE(request->error().find(c.errorFragment), std::string::npos) << request->error();
        EXPECT_FALSE(std::filesystem::exists(c.file)) << c.file;
    }
}

TEST(WebClient, AnswersPastTheirBoundsAreRefusedWithoutBeingKept) {
    constexpr std::size_t kLimit = 64 * 1024;
    TestHttpServer http;
    http.server.Get("/announced", [](const httplib::Request&, httplib::Response& res) {
        // 4 * 65536 = 262144 bytes, the figure the error quotes. The length is in the headers, so
        // the refusal can name it.
        res.set_content(std::string(4 * kLimit, 'a'), "application/json");
    });
    http.server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        // A chunked answer carries no Content-Length, so its 64 blocks of 8 KiB, 512 KiB in all,
        // can be found too large only while they arrive. The error then has no announced size to
        // give.
        res.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
            std::string block(8 * 1024, 'b');
            // A failed write means the client has hung up, and the provider stops there.
            for (int i = 0; i < 64; ++i)
                if (!sink.write(block.data(), block.size())) return false;
            sink.done();
            return true;
        });
    });
    // Exactly at the limit, which must still pass: the bound is inclusive.
    http.server.Get("/fits",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(kLimit, 'c'), "application/json"); });
    http.start();
    // The body is two bytes, well under the limit, so it is the 2 MiB of headers alone that must
    // end this request.
    std::string bigHeader = "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(2 * 1024 * 1024, 'h') + "\r\nContent-Length: 2\r\n\r\n{}";
    RawAnswerServer headers(bigHeader);

    struct Case {
        std::string url;
        std::string errorFragment;  // empty: the answer is whole
    };
    const Case cases[] = {
        {http.url("/announced"), "the answer is larger than 64 KiB (it announces 262144 bytes)"},
        {http.url("/chunked"), "the answer is larger than 64 KiB"},
        {http.url("/fits"), ""},
        {headers.url(), "the answer's headers are too large"},
    };
    EngineRig rig;
    for (const auto& c : cases) {
        // The bounds are the largest body in bytes, then the time for the whole answer in seconds.
        auto request = rig.engine().web().get(c.url, {kLimit, 20});
        untilDone(rig, *request);
        ASSERT_TRUE(request->isDone()) << c.url;
        EXPECT_LE(request->text().size(), kLimit) << c.url;
        if (c.errorFragment.empty()) {
            EXPECT_FALSE(request->failed()) << request->error();
            EXPECT_EQ(request->text().size(), kLimit);
            continue;
        }
        EXPECT_NE(request->error().find(c.errorFragment), std::string::npos) << c.url << ": " << request->error();
        // Oversized headers are a separate failure: their text says "large", not "larger", so
        // answerTooLarge() must be false for them.
        EXPECT_EQ(request->answerTooLarge(), c.errorFragment.find("larger") != std::string::npos) << c.url;
    }
}

TEST(WebClient, AnAnswerThatTricklesEndsAtItsTimeLimit) {
    TestHttpServer http;
    // Read on the server's side while the test sets it, hence atomic.
    std::atomic<bool> stop{false};
    http.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // A gigabyte announced, four bytes a quarter second: past the stall guard for ever.
        res.set_content_provider(std::size_t(1) << 30, "application/json", [&](std::size_t, std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            return !stop && sink.write("    ", 4);
        });
    });
    http.start();
    EngineRig rig;
    // A byte bound of 0 means no bound, otherwise the announced gigabyte would be refused for its
    // size before the one-second limit could end the request.
    auto request = rig.engine().web().get(http.url("/slow"), {0, 1});
    untilDone(rig, *request);
    // Set ahead of the assertions, because a failing ASSERT leaves the test at once and the
    // provider would go on trickling.
    stop = true;
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "no whole answer within 1 s");
}

TEST(WebClient, AnswersKeptInMemoryHaveTheSmallAnswerBoundsByDefault) {
    TestHttpServer http;
    http.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        // One byte over the default bound, the smallest answer that must be refused.
        res.set_content(std::string(engine::WebClient::kSmallAnswer.maxBytes + 1, 'a'), "application/json");
    });
    http.start();
    EngineRig rig;
    // No bounds are passed here, so the defaults for answers kept in memory apply.
    auto request = rig.engine().web().get(http.url("/big"));
    untilDone(rig, *request);
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->answerTooLarge()) << request->error();
    EXPECT_NE(request->error().find("larger than 1 MiB"), std::string::npos);
}

namespace {

// Makes repeatable text in which a misplaced part shows. The letter depends on the index alone: 0
// gives 'a', 1 gives 'h', and 13 gives (91 + 1) % 26 = 14, an 'o'. The i / 13 term stretches the
// period from 26 to 169 bytes, so a shift goes unseen only if it is a multiple of 169. A shorter
// pattern is a prefix of a longer one.
std::string pattern(std::size_t bytes) {
    std::string s(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    return s;
}

std::string sha256Of(const std::string& text) {
    engine::Sha256 digest;
    digest.add(text.data(), text.size());
    return digest.hex();
}

// Gives an empty string for a file that cannot be opened as well as for an empty one, so tests
// that care whether the file is there ask the filesystem.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A server of files that can be resumed, one file "f" on it.
struct Resumable {
    // Declared before the server, so it is destroyed after it and outlasts the handler that reads
    // it.
    testing_support::ResumingFiles files;
    TestHttpServer http;
    std::string content = pattern(200000);
    Resumable() {
        files.put("f", content, "\"one\"");
        // The handler holds this object's address, so a Resumable must stay where it was built.
        http.server.Get("/f", [this](const httplib::Request& req, httplib::Response& res) { files.answer("f", req, res); });
        http.start();
    }
};

}  // namespace

TEST(Sha256, GivesTheKnownDigests) {
    EXPECT_EQ(sha256Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    testing_support::TempDir dir;
    std::string big = pattern(1000000);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is hashed.
    std::ofstream(dir.path() + "/big", std::ios::binary) << big;
    EXPECT_EQ(engine::Sha256::ofFile(dir.path() + "/big"), sha256Of(big)) << "in pieces, the same";
    // A file that is not there gives an empty string, which differs from the digest of no bytes
    // checked above.
    EXPECT_EQ(engine::Sha256::ofFile(dir.path() + "/none"), "");
}

TEST(BackgroundDigest, GivesTheDigestOfAFilesStartAndThePiecesAfterItInTheirOrder) {
    testing_support::TempDir dir;
    std::string whole = pattern(3 * 1024 * 1024 + 17);
    std::ofstream(dir.path() + "/start", std::ios::binary) << whole.substr(0, 100000) << "ignored past the start";
    engine::BackgroundDigest digest;
    // Takes the first 100000 bytes and leaves the 22 written after them. The pieces that follow
    // must go on from exactly there; they grow as 1, 4, 13, 40 bytes and stay within 700001, with
    // the last cut to what is left.
    digest.addFilePrefix(dir.path() + "/start", 100000);
    // Pieces small and large, more than may wait at once.
    for (std::size_t at = 100000, step = 1; at < whole.size(); at += step, step = step * 3 % 700001 + 1)
        digest.add(whole.data() + at, std::min(step, whole.size() - at));
    EXPECT_EQ(digest.hex(), sha256Of(whole));
    // Put in so that the reset has something to drop: were it kept, the digest would be that of
    // "abcabc".
    digest.add("abc", 3);
    digest.reset();
    digest.add("abc", 3);
    EXPECT_EQ(digest.hex(), sha256Of("abc")) << "what came before the reset is gone";
    // The file holds 100022 bytes, far fewer than asked for. The digest comes out empty instead of
    // covering the part that could be read.
    digest.addFilePrefix(dir.path() + "/start", 10000000);
    EXPECT_EQ(digest.hex(), "") << "a file shorter than its start spoils the digest";
}

// A reset that comes while a piece is being hashed: the piece, taken off the count of bytes
// waiting when it is done, must not make the count wrap, or the next adds would wait for
// ever (in a process of its own, so that a hang fails here).
TEST(BackgroundDigest, AResetWhileAPieceIsHashedLeavesTheNextAddsFree) {
    const std::string piece(engine::BackgroundDigest::kPiece, 'x');
    std::string after;
    // Whole pieces up to at least three times what may wait, so the adding thread has to wait for
    // room again and again.
    for (std::size_t added = 0; added < 3 * engine::BackgroundDigest::kMaxWaiting; added += piece.size()) after += piece;
    // Worked out once, on this thread and without the background digest, so it is an independent
    // answer for the rounds to meet.
    const std::string wanted = sha256Of(after);
    auto outcome = testing_support::inChild(
        [&] {
            // Whether the reset falls inside the hashing depends on timing, hence many rounds,
            // each with a fresh digest.
            for (int round = 0; round < 40; ++round) {
                engine::BackgroundDigest digest;
                for (int i = 0; i < 4; ++i) digest.add(piece.data(), piece.size());
                // A moment for the digest's thread to take up the first piece, which takes
                // it a few milliseconds to hash.
                std::this_thread::sleep_for(std::chrono::microseconds(300 + 100 * (round % 10)));
                digest.reset();
                // More than may wait at once.
                for (std::size_t at = 0; at < after.size(); at += piece.size()) digest.add(after.data() + at, piece.size());
                // The returned number becomes the child's exit code, which is how the parent tells
                // a wrong digest from a hang.
                if (digest.hex() != wanted) return 1;
            }
            return 0;
        },
        0, std::chrono::seconds(30));
    EXPECT_EQ(outcome.exitCode, 0) << "-2: an add waited for ever; 1: the digest after the reset was wrong";
}

TEST(WebClient, ARedirectChainIsFollowedAtMostFiveTimes) {
    TestHttpServer http;
    http.server.Get(R"(/hop/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        // The number in the path is how many redirects are still to come: /hop/5 reaches the text
        // after five and /hop/6 would need a sixth.
        int left = std::stoi(req.matches[1]);
        if (left == 0) return res.set_content("here", "text/plain");
        res.set_redirect(http.url("/hop/" + std::to_string(left - 1)));
    });
    http.start();
    EngineRig rig;
    auto five = rig.engine().web().get(http.url("/hop/5"));
    auto six = rig.engine().web().get(http.url("/hop/6"));
    untilDone(rig, *five);
    untilDone(rig, *six);
    EXPECT_FALSE(five->failed()) << five->error();
    EXPECT_EQ(five->text(), "here");
    EXPECT_TRUE(six->failed());
    EXPECT_NE(six->error().find("redirect"), std::string::npos) << six->error();
}

TEST(WebClient, ADownloadIsHeldToItsSizeAndHashAsItStreams) {
    Resumable server;
    testing_support::TempDir dir;
    EngineRig rig;
    // A size of -1 and an empty hash each switch their check off, as the "no check" row does with
    // both.
    struct Case {
        const char* what;
        std::int64_t size;
        std::string sha256;
        const char* error;  // empty: arrives
    };
    const std::string right = sha256Of(server.content);
    const Case cases[] = {
        {"as it should be", static_cast<std::int64_t>(server.content.size()), right, ""},
        {"no check", -1, "", ""},
        {"another file's hash", static_cast<std::int64_t>(server.content.size()), sha256Of("other"), "does not match its SHA-256"},
        {"longer than it should be", 150000, "", "larger than the 150000 bytes"},
        {"shorter than it should be", 250000, "", "has 200000 of its 250000 bytes"},
    };
    for (const auto& c : cases) {
        // One path serves all the cases, so a refused download must also clear away the whole file
        // that an earlier case left there.
        std::string path = dir.path() + "/f";
        engine::DownloadCheck check;
        check.size = c.size;
        check.sha256 = c.sha256;
        auto request = rig.engine().web().download(server.http.url("/f"), path, {}, check);
        untilDone(rig, *request);
        if (std::string(c.error).empty()) {
            EXPECT_FALSE(request->failed()) << c.what << ": " << request->error();
            EXPECT_EQ(fileText(path), server.content) << c.what;
            EXPECT_EQ(request->etag(), "\"one\"");
        } else {
            EXPECT_NE(request->error().find(c.error), std::string::npos) << c.what << ": " << request->error();
            EXPECT_FALSE(std::filesystem::exists(path)) << c.what << ": a file not as it should be is not kept";
        }
    }
}

TEST(WebClient, ACutDownloadKeptForAResumeGoesOnFromWhereItStopped) {
    Resumable server;
    testing_support::TempDir dir;
    EngineRig rig;
    std::string path = dir.path() + "/f";
    engine::DownloadCheck check;
    check.size = static_cast<std::int64_t>(server.content.size());
    check.sha256 = sha256Of(server.content);
    // Without this, what arrived before the cut would be deleted with the failed download and
    // there would be nothing to resume.
    check.keepPartial = true;
    server.files.cutNextAfter(80000);
    auto cut = rig.engine().web().download(server.http.url("/f"), path, {}, check);
    untilDone(rig, *cut);
    ASSERT_TRUE(cut->failed());
    // The file is short and its hash cannot match yet, but that comes from the cut and is not
    // reported as wrong content.
    EXPECT_FALSE(cut->integrityFailed());
    ASSERT_EQ(std::filesystem::file_size(path), 80000u) << "what arrived stays";
    // The server's entity tag, handed back with the resume so that the rest is taken only from the
    // same file.
    EXPECT_EQ(cut->validator(), "\"one\"");

    // Clears the bytes counted for the cut answer, so the count below covers the second one alone:
    // 200000 - 80000 = 120000.
    server.files.resetCount();
    check.resumeFrom = 80000;
    check.validator = cut->validator();
    // The size and hash in the check still describe the whole file, while this request's own
    // size() counts only the bytes it fetched.
    auto rest = rig.engine().web().download(server.http.url("/f"), path, {}, check);
    untilDone(rig, *rest);
    EXPECT_FALSE(rest->failed()) << rest->error();
    EXPECT_TRUE(rest->resumed());
    EXPECT_EQ(rest->status(), 206);
    EXPECT_EQ(rest->size(), 120000u) << "only the rest came";
    EXPECT_EQ(server.files.bytesSent(), 120000u);
    EXPECT_EQ(fileText(path), server.content) << "and the file is whole, its hash taken over both parts";
}

TEST(WebClient, AResumeOfAFileThatChangedStartsItAgain) {
    Resumable server;
    testing_support::TempDir dir;
    EngineRig rig;
    std::string path = dir.path() + "/f";
    std::ofstream(path, std::ios::binary) << server.content.substr(0, 50000);
    std::string changed = pattern(120000);
    // Needed because pattern(120000) equals the start of the old content. With this byte changed,
    // keeping the old 50000 bytes would give a wrong first byte and so a wrong hash.
    changed[0] = 'Z';
    server.files.put("f", changed, "\"two\"");
    engine::DownloadCheck check;
    check.size = 120000;
    check.sha256 = sha256Of(changed);
    check.keepPartial = true;
    check.resumeFrom = 50000;
    // The tag of the file that was on the server before. It no longer matches "two", so the server
    // answers 200 with everything, not 206 with the rest.
    check.validator = "\"one\"";
    auto request = rig.engine().web().download(server.http.url("/f"), path, {}, check);
    untilDone(rig, *request);
    EXPECT_FALSE(request->failed()) << request->error();
    EXPECT_FALSE(request->resumed());
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(fileText(path), changed) << "the old part went";
    EXPECT_EQ(request->validator(), "\"two\"");
}

TEST(WebClient, ACancelledDownloadKeepsItsBytesOnlyWhenAskedTo) {
    // A server that sends a part and then holds the connection, as a stalled network does.
    std::atomic<bool> release{false};
    TestHttpServer http;
    http.server.Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100000, "application/octet-stream", [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // The first call sends 10000 of the announced 100000 bytes; the next comes with a
            // later offset and falls through to the wait.
            if (offset == 0) return sink.write(std::string(10000, 's').data(), 10000);
            // Waits five seconds at most, so the server's thread gets free even if the test ends
            // early and does not set the flag.
            for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        });
    });
    http.start();
    testing_support::TempDir dir;
    EngineRig rig;
    for (bool keep : {false, true}) {
        std::string path = dir.path() + (keep ? "/kept" : "/gone");
        engine::DownloadCheck check;
        check.keepPartial = keep;
        auto request = rig.engine().web().download(http.url("/stall"), path, {}, check);
        // The cancel must come after the bytes have arrived. Any earlier, and there might be no
        // partial file for the two rounds to differ over.
        for (int i = 0; i < 2000 && request->size() < 10000; ++i) {
            rig.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(request->size(), 10000u);
        rig.engine().web().cancel(request);
        // No frame is stepped after the cancel: the request must be done, and off the pending
        // list, when cancel() returns.
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(request->error(), "cancelled");
        EXPECT_EQ(std::filesystem::exists(path), keep);
        EXPECT_EQ(rig.engine().web().pendingCount(), 0u);
    }
    // Lets handlers still in their wait loop finish now instead of running out their five seconds.
    release = true;
}

TEST(WebClient, OnlyWebAddressesAreFetched) {
    testing_support::TempDir dir;
    std::string local = dir.path() + "/local.txt";
    std::ofstream(local) << "a local file";
    EngineRig rig;
    // Covers upper case, a scheme without slashes, other protocols, an address with no scheme and
    // an empty one.
    const std::vector<std::string> urls{
        "file://" + local, "FILE://" + local, "file:" + local, "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "127.0.0.1/x", ""};
    for (const std::string& url : urls) {
        // No frames are stepped for these requests, because the refusal has to happen inside the
        // call itself.
        auto asked = rig.engine().web().get(url);
        std::string target = dir.path() + "/fetched";
        auto fetched = rig.engine().web().download(url, target);
        for (const auto& request : {asked, fetched}) {
            EXPECT_TRUE(request->isDone()) << url << ": at once";
            EXPECT_EQ(request->error(), engine::WebClient::kNotAWebAddress) << url;
            EXPECT_TRUE(request->text().empty()) << url;
        }
        EXPECT_FALSE(std::filesystem::exists(target)) << url << ": no file is made";
        EXPECT_EQ(rig.engine().web().pendingCount(), 0u) << url;
    }
    EXPECT_EQ(fileText(local), "a local file");
}

TEST(WebClient, APartialAnswerMustBeTheRestOfTheFileOrTheWholeFile) {
    const std::string content = pattern(1000);
    struct Case {
        const char* range;  // the answer's Content-Range line, or "" for none
        std::string body;
        bool taken;
        bool resumed;
    };
    // Each resume has bytes 0 to 499 of 1000 on disk. Bytes 500-999 complete them, and a whole
    // 0-999 replaces them, even with the total given as "*". Starting at 200, stopping at 799,
    // repeating the first half or giving no range is refused.
    const Case cases[] = {
        {"Content-Range: bytes 500-999/1000\r\n", content.substr(500), true, true},
        {"Content-Range: bytes 0-999/1000\r\n", content, true, false},
        {"Content-Range: bytes 0-999/*\r\n", content, true, false},
        {"Content-Range: bytes 200-999/1000\r\n", content.substr(200), false, false},
        {"Content-Range: bytes 500-799/1000\r\n", content.substr(500, 300), false, false},
        {"Content-Range: bytes 0-499/1000\r\n", content.substr(0, 500), false, false},
        {"", content.substr(500), false, false},
    };
    testing_support::TempDir dir;
    EngineRig rig;
    for (const auto& c : cases) {
        std::string path = dir.path() + "/f";
        // Written anew for each case, since the one before leaves either the whole file or none.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content.substr(0, 500);
        RawAnswerServer server("HTTP/1.1 206 Partial Content\r\n" + std::string(c.range) + "Content-Length: " +
                               std::to_string(c.body.size()) + "\r\nETag: \"one\"\r\nConnection: close\r\n\r\n" + c.body);
        engine::DownloadCheck check;
        check.keepPartial = true;
        check.resumeFrom = 500;
        check.validator = "\"one\"";
        auto request = rig.engine().web().download(server.url() + "f", path, {}, check);
        untilDone(rig, *request);
        ASSERT_TRUE(request->isDone()) << c.range;
        if (c.taken) {
            EXPECT_FALSE(request->failed()) << c.range << request->error();
            EXPECT_EQ(request->resumed(), c.resumed) << c.range;
            EXPECT_EQ(fileText(path), content) << c.range << ": the whole file, byte for byte";
        } else {
            // The file goes even though keepPartial is set: that flag spares the bytes of a cut
            // download, not those of a refused range.
            EXPECT_TRUE(request->rangeRefused()) << c.range << request->error();
            EXPECT_NE(request->error().find("partial answer"), std::string::npos) << request->error();
            EXPECT_FALSE(std::filesystem::exists(path)) << c.range << ": a file with a misplaced part is not kept";
        }
    }
}

TEST(WebClient, AnAnswerOfUnsaidLengthIsHeldToTheRoomAsItComes) {
    testing_support::TempDir dir;
    EngineRig rig;
    for (std::uint64_t room : {std::uint64_t{1000}, std::uint64_t{10000}}) {
        // With neither a Content-Length nor chunks, the end of the connection marks the end of the
        // body, so the 5000 bytes can be measured only as they come.
        RawAnswerServer server("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + pattern(5000));
        std::string path = dir.path() + "/f";
        engine::DownloadCheck check;
        check.room = room;
        auto request = rig.engine().web().download(server.url(), path, {}, check);
        untilDone(rig, *request);
        ASSERT_TRUE(request->isDone());
        // Room for 1000 bytes is too little for the 5000 sent; room for 10000 lets them all
        // through.
        if (room < 5000) {
            EXPECT_TRUE(request->roomLacking()) << request->error();
            EXPECT_EQ(request->roomNeeded(), 0u) << "the answer never said";
            EXPECT_LE(request->size(), room) << "no byte past the room is taken";
            EXPECT_FALSE(std::filesystem::exists(path));
        } else {
            EXPECT_FALSE(request->failed()) << request->error();
            EXPECT_EQ(fileText(path), pattern(5000));
        }
    }
}

TEST(WebClient, ADownloadNeverWritesThroughALinkInItsFilesPlace) {
    Resumable server;
    testing_support::TempDir dir;
    EngineRig rig;
    std::string outside = dir.path() + "/outside.txt", missing = dir.path() + "/missing.txt";
    // Four rounds: fresh and resumed, through a link to an existing file and through one whose
    // target is missing. Opening the second kind for writing would normally create the target,
    // hence the check that it stays absent.
    for (bool resume : {false, true})
        for (const std::string& target : {outside, missing}) {
            std::ofstream(outside, std::ios::trunc) << "mine";
            std::string path = dir.path() + "/f";
            // Removes the link itself, not what it points to; create_symlink would throw if the
            // path were still taken.
            std::filesystem::remove(path);
            std::filesystem::create_symlink(target, path);
            engine::DownloadCheck check;
            check.keepPartial = true;
            // The linked file holds the four bytes of "mine", so a start of two bytes looks
            // plausible and the resume cannot be turned down for lack of data.
            check.resumeFrom = resume ? 2 : 0;
            check.validator = resume ? "\"one\"" : "";
            auto request = rig.engine().web().download(server.http.url("/f"), path, {}, check);
            untilDone(rig, *request);
            EXPECT_TRUE(request->writeFailed()) << target << (resume ? ", resumed" : "");
            EXPECT_EQ(fileText(outside), "mine") << target;
            EXPECT_FALSE(std::filesystem::exists(missing)) << target;
        }
}

TEST(WebClient, FileNamesArePercentEncodedForAPathSegment) {
    // The name is taken as plain text, so a percent sign is escaped too: "g%20h" becomes "g%2520h"
    // and decodes back to the same name. A slash is escaped so that the name stays one segment.
    // Letters, digits and "-._~" pass unchanged, and other characters go byte by byte as UTF-8.
    const std::pair<const char*, const char*> cases[] = {
        {"a.bundle", "a.bundle"}, {"a b.mp4", "a%20b.mp4"},       {"c#d", "c%23d"},
        {"e?f", "e%3Ff"},         {"g%20h", "g%2520h"},           {"x/y", "x%2Fy"},
        {"A-Z_0~9", "A-Z_0~9"},   {"그림", "%EA%B7%B8%EB%A6%BC"}, {"+&=;", "%2B%26%3D%3B"},
    };
    for (const auto& [name, segment] : cases) EXPECT_EQ(engine::WebClient::pathSegment(name), segment) << name;
}
