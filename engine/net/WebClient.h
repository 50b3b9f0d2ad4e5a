#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/net/WebRequest.h"

namespace engine {

// Runs web requests without blocking the frame: libcurl's multi interface, polled once a
// frame. Only http and https addresses are fetched, also along redirects; any other ends the
// request at once, failed. Time-outs: a connection must be made within kConnectTimeout seconds, and a transfer
// that moves less than one byte a second for kStallTimeout seconds ends with an error.
// An answer kept in memory is small by nature (the service's JSON): by default it may be
// at most kSmallAnswer's size and take at most its time. A download to a file has no
// bound unless its caller sets one, so large packs arrive on slow networks.
class WebClient {
public:
    WebClient(Trace& trace, Log& log);
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    static constexpr AnswerLimits kSmallAnswer{1024 * 1024, 20};

    std::shared_ptr<WebRequest> get(const std::string& url, AnswerLimits limits = kSmallAnswer);
    // A form POST with one URL-encoded text field per entry, in the given order.
    std::shared_ptr<WebRequest> postForm(const std::string& url,
                                         const std::vector<std::pair<std::string, std::string>>& fields,
                                         AnswerLimits limits = kSmallAnswer);
    // A GET whose body is written to the file as it arrives, so memory stays small whatever
    // its size, checked against its size and SHA-256 as it streams when the check gives
    // them (an answer past the size is cut off). A request that fails (a cut body, a refused
    // write, a file not as its check says) leaves no file behind, unless the check keeps a
    // cut transfer's bytes for a resume, which asks for the rest with Range and If-Range.
    // A link in the file's place is never written through: the request fails.
    std::shared_ptr<WebRequest> download(const std::string& url, const std::string& filePath,
                                         AnswerLimits limits = {}, DownloadCheck check = {});
    std::size_t pendingCount() const { return transfers_.size(); }
    // Ends a request that is still under way, failed ("cancelled"); a download's file goes,
    // unless its check keeps a cut transfer's bytes.
    void cancel(const std::shared_ptr<WebRequest>& request);

    // Moves every transfer on and finishes the ones that have ended; called once a frame.
    void poll();
    // Takes in what arrives for the transfers until that moment, as it comes, so that the
    // time the frame loop waits between frames does not hold a download back; what ends
    // meanwhile is finished by the next frame's poll. Returns at once when none runs.
    void transferUntil(std::chrono::steady_clock::time_point until);
    // Seconds a transfer may go without a byte before it ends, for the requests started after
    // (kStallTimeout unless changed).
    void setStallTimeout(long seconds) { stallSeconds_ = seconds; }

    // A file name made fit for one segment of an address's path: every byte but letters,
    // digits and "-._~" percent-encoded, so that a space, "#" or "?" is part of the name.
    static std::string pathSegment(const std::string& name);

    static constexpr const char* kNotAWebAddress = "only http and https addresses are fetched";
    static constexpr long kConnectTimeout = 10;
    static constexpr long kStallTimeout = 30;
    static constexpr long kReadBuffer = 512 * 1024;

private:
    struct Transfer;
    std::shared_ptr<WebRequest> start(std::shared_ptr<WebRequest> request, AnswerLimits limits);
    // Done and failed before any transfer, traced and logged as a finished request is.
    std::shared_ptr<WebRequest> endAtOnce(std::shared_ptr<WebRequest> request, const std::string& error);
    static std::FILE* openForWriting(const std::string& path, std::uint64_t keep);
    static std::string errorText(const Transfer& transfer, int curlCode);
    void finish(Transfer& transfer, int curlCode);
    static std::size_t receive(char* data, std::size_t size, std::size_t count, void* request);
    static std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* request);
    static bool startBody(WebRequest& request);
    static void checkFile(WebRequest& request);

    Trace& trace_;
    Log& log_;
    void* multi_;
    long stallSeconds_ = kStallTimeout;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace engine
