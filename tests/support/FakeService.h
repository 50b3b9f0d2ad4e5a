#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class TestHttpServer;

// The web service for app tests, on a real server on loopback: answers the version check
// and the book list with what a test sets, and counts the requests. Its handlers run on the
// server's threads, so a test sets the answers before the app asks.
class FakeService {
public:
    FakeService();
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // The service's address, without a slash at the end.
    std::string address() const;

    std::string version;  // the version answer; the app's own version when not set otherwise
    std::string bookList = "[]";
    int versionStatus = 200;
    std::vector<std::string> asked;

private:
    std::unique_ptr<TestHttpServer> http_;
};

}  // namespace testing_support
