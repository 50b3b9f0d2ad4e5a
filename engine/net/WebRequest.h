#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/Forward.h"
#include "engine/net/BackgroundDigest.h"

namespace engine {

// Bounds of one request's answer; 0 is no bound. An answer over maxBytes is refused as soon
// as its announced length or its bytes so far pass it; timeLimitSeconds bounds the whole
// transfer, so an answer that trickles in cannot keep its caller waiting for ever.
struct AnswerLimits {
    std::size_t maxBytes = 0;
    long timeLimitSeconds = 0;
};

// What a download to a file must turn out to be, and where it may start.
struct DownloadCheck {
    std::int64_t size = -1;  // the whole file's bytes, -1 when unknown: more is cut off and failed, fewer fail
    std::string sha256;      // lower-case hex, empty for none: a file that hashes otherwise fails
    // Bytes of the file already on disk: the rest is asked for with Range, sent only while
    // the validator (the ETag or Last-Modified seen before) still holds (If-Range). An answer
    // with the whole file starts the file again.
    std::uint64_t resumeFrom = 0;
    std::string validator;
    bool keepPartial = false;  // a transfer cut short keeps what arrived, for a later resume
    // The bytes there is room for, 0 for no bound: an answer that announces more is refused
    // before a byte of it is written, and one that does not say its length is cut off, failed,
    // where it passes the bound.
    std::uint64_t room = 0;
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
    // A download's validators as the answer gave them, and the one to resume with (the
    // ETag, else Last-Modified; empty when neither came).
    const std::string& etag() const { return etag_; }
    const std::string& lastModified() const { return lastModified_; }
    const std::string& validator() const { return etag_.empty() ? lastModified_ : etag_; }
    // True when the answer went on from the bytes already in the file.
    bool resumed() const { return resumed_; }
    // The bytes in the file so far, those it started with included.
    std::uint64_t fileBytes() const { return offset_ + received_; }
    // The whole file's size when known (the check's, else the answer's), -1 otherwise.
    double totalBytes() const;
    // True when the file arrived whole but not as its check says (size or hash).
    bool integrityFailed() const { return integrityFailed_; }
    // True when the answer needed more than the check's room; then the bytes it announced,
    // or 0 when it did not say and went past the room.
    bool roomLacking() const { return roomNeeded_ > 0 || roomPassed_; }
    std::uint64_t roomNeeded() const { return roomNeeded_; }
    // True when a partial answer (206) was not the rest of the file from where the file
    // stood, nor the whole file: it was refused and the file is gone, to be fetched again whole.
    bool rangeRefused() const { return !rangeError_.empty(); }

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
    DownloadCheck check_;
    std::unique_ptr<BackgroundDigest> digest_;
    long answerStatus_ = 0;  // the status line of the answer whose headers arrive
    bool bodyStarted_ = false;
    bool resumed_ = false;
    bool integrityFailed_ = false;
    std::uint64_t roomNeeded_ = 0;
    bool roomPassed_ = false;
    // The Content-Range of the answer whose headers arrive: its first and last byte and the
    // file's size (-1 where it gives none).
    std::int64_t rangeFirst_ = -1, rangeLast_ = -1, rangeSize_ = -1;
    std::string rangeError_;
    std::uint64_t offset_ = 0;  // bytes the file had before this answer's body
    std::string etag_;
    std::string lastModified_;
};

}  // namespace engine
