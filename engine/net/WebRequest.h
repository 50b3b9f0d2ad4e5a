#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/net/Forward.h"

namespace engine {

// Bounds of one request's answer; 0 is no bound. An answer over maxBytes is refused as soon
// as its announced length or its bytes so far pass it; timeLimitSeconds bounds the whole
// transfer, so an answer that trickles in cannot keep its caller waiting for ever.
struct AnswerLimits {
    std::size_t maxBytes = 0;
    long timeLimitSeconds = 0;
};

// One web request and, once it is done, its answer. A request that failed (no connection,
// an HTTP status of 400 or more, a body cut short) is done too, with its error text set.
class WebRequest {
public:
    enum class Method { Get, Post };

    WebRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}

    Method method() const { return method_; }
    const char* methodName() const { return method_ == Method::Get ? "GET" : "POST"; }
    const std::string& url() const { return url_; }

    bool isDone() const { return done_; }
    bool failed() const { return !error_.empty(); }
    // Empty when the request succeeded.
    const std::string& error() const { return error_; }
    // The HTTP status, 0 when no answer came.
    long status() const { return status_; }
    // The body as received; the same bytes as text and as bytes. Empty for a request
    // whose body went to a file.
    const std::string& text() const { return body_; }
    std::vector<std::uint8_t> bytes() const { return {body_.begin(), body_.end()}; }
    // Bytes of the body received so far.
    std::size_t size() const { return received_; }
    // True when the body could not be written to its file (the disk was full, say).
    bool writeFailed() const { return !writeError_.empty(); }
    // True when the answer was refused for being larger than its bound.
    bool answerTooLarge() const { return !limitError_.empty(); }
    // The file the body goes to, or "" when it is kept in memory.
    const std::string& filePath() const { return filePath_; }
    // Share of the body received, 0 to 1; 1 once done.
    float progress() const;

private:
    friend class WebClient;

    Method method_;
    std::string url_;
    std::string form_;  // URL-encoded fields of a POST
    std::string body_;
    std::string filePath_;
    std::FILE* file_ = nullptr;
    std::string writeError_;
    AnswerLimits limits_;
    std::string limitError_;
    bool announcedOk_ = false;  // the answer whose headers are arriving has a 2xx status
    std::size_t received_ = 0;
    std::string error_;
    long status_ = 0;
    double expected_ = -1;  // the announced length of the body, -1 when unknown
    bool done_ = false;
};

}  // namespace engine
