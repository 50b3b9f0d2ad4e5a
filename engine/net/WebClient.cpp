#include "engine/net/WebClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

struct WebClient::Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string range;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

CURLM* multiOf(void* handle) { return static_cast<CURLM*>(handle); }

std::string sizeText(std::size_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string tooLarge(std::size_t limit) { return "the answer is larger than " + sizeText(limit); }

// The value of a header line of that name (given in lower case with its colon), trimmed.
bool headerValue(std::string_view line, std::string_view name, std::string& value) {
    if (line.size() < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    std::string_view rest = line.substr(name.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n' || rest.back() == ' ')) rest.remove_suffix(1);
    value = std::string(rest);
    return true;
}

std::string encode(CURL* easy, const std::string& text) {
    char* escaped = curl_easy_escape(easy, text.data(), static_cast<int>(text.size()));
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

// Whether the partial answer whose headers arrived runs from its first byte to the end of
// the file, as an answer to "from byte N on" must.
bool runsToTheEnd(std::int64_t first, std::int64_t last, std::int64_t size) {
    return first >= 0 && last >= first && (size < 0 || last + 1 == size);
}

// "bytes FIRST-LAST/SIZE" (SIZE may be "*"); false for anything else, "bytes */SIZE" included.
bool parseContentRange(const std::string& value, std::int64_t& first, std::int64_t& last, std::int64_t& size) {
    constexpr std::string_view kUnit = "bytes ";
    std::string_view rest(value);
    if (!rest.starts_with(kUnit)) return false;
    rest.remove_prefix(kUnit.size());
    auto number = [&rest](std::int64_t& out) {
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), out);
        if (ec != std::errc() || out < 0) return false;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        return true;
    };
    if (!number(first) || !rest.starts_with('-')) return false;
    rest.remove_prefix(1);
    if (!number(last) || !rest.starts_with('/')) return false;
    rest.remove_prefix(1);
    if (rest == "*") {
        size = -1;
        return true;
    }
    return number(size) && rest.empty();
}

// Only the web's own protocols are fetched: an address of any other scheme (a local file)
// from a book list or a redirect never reaches the transfer library.
bool isWebAddress(const std::string& url) {
    CURLU* parsed = curl_url();
    bool web = false;
    char* scheme = nullptr;
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK)
        web = std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0;
    curl_free(scheme);
    curl_url_cleanup(parsed);
    return web;
}
}  // namespace

std::string WebClient::pathSegment(const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string segment;
    for (unsigned char c : name) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                          c == '_' || c == '~';
        if (unreserved) {
            segment += static_cast<char>(c);
            continue;
        }
        segment += '%';
        segment += kHex[c >> 4];
        segment += kHex[c & 15];
    }
    return segment;
}

// The first bytes of a download's body. A partial answer (206) must be the rest of the file
// from the byte the file stands at, or the whole file from its first byte; one that is
// neither is refused, since its bytes have no place in the file. Any other answer starts
// the file again.
bool WebClient::startBody(WebRequest& request) {
    request.bodyStarted_ = true;
    if (request.answerStatus_ == 206) {
        auto first = request.rangeFirst_;
        bool fits = runsToTheEnd(first, request.rangeLast_, request.rangeSize_) &&
                    (first == static_cast<std::int64_t>(request.offset_) || first == 0);
        if (!fits) {
            request.rangeError_ = first < 0 ? std::string("a partial answer without the range it holds")
                                            : "a partial answer from byte " + std::to_string(first) + " to " +
                                                  std::to_string(request.rangeLast_) + ", not the rest from byte " +
                                                  std::to_string(request.offset_);
            return false;
        }
        if (request.offset_ > 0 && first > 0) {
            request.resumed_ = true;
            return true;
        }
    }
    if (request.offset_ == 0) return true;
    request.offset_ = 0;
    if (request.digest_) request.digest_->reset();
    // Emptied through the open file, never by its name, which a link may have taken meanwhile.
    if (std::fflush(request.file_) != 0 || ftruncate(fileno(request.file_), 0) != 0) {
        request.writeError_ = "cannot write " + request.filePath_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::size_t WebClient::receive(char* data, std::size_t size, std::size_t count, void* target) {
    auto* request = static_cast<WebRequest*>(target);
    std::size_t bytes = size * count;
    if (request->filePath_.size() && !request->bodyStarted_ && !startBody(*request)) return 0;
    if (request->limits_.maxBytes != 0 && request->received_ + bytes > request->limits_.maxBytes) {
        request->limitError_ = tooLarge(request->limits_.maxBytes);
        return 0;  // ends the transfer before a byte past the bound is kept
    }
    const DownloadCheck& check = request->check_;
    // An answer that did not say its length (or said less) is held to the room as it comes.
    if (check.room > 0 && request->received_ + bytes > check.room) {
        request->roomPassed_ = true;
        request->limitError_ = "the answer is larger than the " + std::to_string(check.room) + " bytes there is room for";
        return 0;
    }
    if (check.size >= 0 && request->fileBytes() + bytes > static_cast<std::uint64_t>(check.size)) {
        request->limitError_ = "the file is larger than the " + std::to_string(check.size) + " bytes it should be";
        return 0;
    }
    if (request->digest_) request->digest_->add(data, bytes);
    if (request->file_) {
        if (std::fwrite(data, 1, bytes, request->file_) != bytes) {
            request->writeError_ = "cannot write " + request->filePath_ + ": " + std::strerror(errno);
            return 0;  // ends the transfer with a write error
        }
    } else {
        request->body_.append(data, bytes);
    }
    request->received_ += bytes;
    return bytes;
}

std::size_t WebClient::receiveHeader(char* data, std::size_t size, std::size_t count, void* target) {
    auto* request = static_cast<WebRequest*>(target);
    std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    // Each answer of a redirect chain starts with its status line; only a final 2xx answer's
    // announced length is held against the bound.
    if (line.starts_with("HTTP/")) {
        auto space = line.find(' ');
        request->announcedOk_ = space != std::string_view::npos && line.substr(space + 1).starts_with("2");
        request->answerStatus_ = 0;
        if (space != std::string_view::npos) std::from_chars(line.data() + space + 1, line.data() + line.size(), request->answerStatus_);
        request->rangeFirst_ = request->rangeLast_ = request->rangeSize_ = -1;
        return bytes;
    }
    if (std::string value; headerValue(line, "etag:", value)) request->etag_ = value;
    else if (headerValue(line, "last-modified:", value)) request->lastModified_ = value;
    else if (headerValue(line, "content-range:", value) &&
             !parseContentRange(value, request->rangeFirst_, request->rangeLast_, request->rangeSize_))
        request->rangeFirst_ = request->rangeLast_ = request->rangeSize_ = -1;
    constexpr std::string_view kLength = "content-length:";
    if (std::string value; request->check_.room > 0 && request->announcedOk_ && headerValue(line, kLength, value)) {
        unsigned long long announced = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), announced);
        if (ec == std::errc() && announced > request->check_.room) {
            request->roomNeeded_ = announced;
            request->limitError_ = "the answer needs " + std::to_string(announced) + " bytes, there is room for " +
                                   std::to_string(request->check_.room);
            return 0;  // refused before a byte of the body is written
        }
    }
    if (request->limits_.maxBytes == 0 || !request->announcedOk_ || line.size() <= kLength.size()) return bytes;
    for (std::size_t i = 0; i < kLength.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != kLength[i]) return bytes;
    std::string_view number = line.substr(kLength.size());
    while (!number.empty() && (number.front() == ' ' || number.front() == '\t')) number.remove_prefix(1);
    unsigned long long announced = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), announced);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && announced > request->limits_.maxBytes)) {
        request->limitError_ = tooLarge(request->limits_.maxBytes) + " (it announces " +
                               std::string(number.substr(0, static_cast<std::size_t>(end - number.data()))) + " bytes)";
        return 0;  // refused before a byte of the body arrives
    }
    return bytes;
}

WebClient::WebClient(Trace& trace, Log& log) : trace_(trace), log_(log) {
    static CurlGlobal global;
    multi_ = curl_multi_init();
}

WebClient::~WebClient() {
    for (auto& t : transfers_) {
        curl_multi_remove_handle(multiOf(multi_), t->easy);
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
        // A download cut short by the end of the app is not a file to keep, unless its
        // caller resumes such files.
        if (t->request->file_) {
            std::fclose(t->request->file_);
            t->request->file_ = nullptr;
            if (!t->request->check_.keepPartial) std::remove(t->request->filePath_.c_str());
        }
    }
    curl_multi_cleanup(multiOf(multi_));
}

std::shared_ptr<WebRequest> WebClient::get(const std::string& url, AnswerLimits limits) {
    return start(std::make_shared<WebRequest>(WebRequest::Method::Get, url), limits);
}

std::shared_ptr<WebRequest> WebClient::download(const std::string& url, const std::string& filePath,
                                                AnswerLimits limits, DownloadCheck check) {
    auto request = std::make_shared<WebRequest>(WebRequest::Method::Get, url);
    request->filePath_ = filePath;
    if (!isWebAddress(url)) return endAtOnce(std::move(request), kNotAWebAddress);
    if (!check.sha256.empty()) request->digest_ = std::make_unique<BackgroundDigest>();
    // Resumed only from bytes that are there; the digest takes them in on its own thread.
    std::error_code sizeError;
    std::uint64_t onDisk = check.resumeFrom > 0 ? std::filesystem::file_size(filePath, sizeError) : 0;
    if (check.resumeFrom > 0 && (check.validator.empty() || sizeError || onDisk < check.resumeFrom ||
                                 (check.size >= 0 && check.resumeFrom >= static_cast<std::uint64_t>(check.size))))
        check.resumeFrom = 0;
    if (check.resumeFrom > 0 && request->digest_) request->digest_->addFilePrefix(filePath, check.resumeFrom);
    request->offset_ = check.resumeFrom;
    request->check_ = std::move(check);
    request->file_ = openForWriting(filePath, request->offset_);
    // Nothing to fetch into: the request ends at once, failed.
    if (!request->file_) {
        std::string error = "cannot write " + filePath + ": " + std::strerror(errno);
        request->writeError_ = error;
        return endAtOnce(std::move(request), error);
    }
    return start(std::move(request), limits);
}

// The file a download writes, never through a link that stands in its place; the bytes past
// `keep` go (all of them when it is 0).
std::FILE* WebClient::openForWriting(const std::string& path, std::uint64_t keep) {
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (keep > 0 ? O_APPEND : O_TRUNC);
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return nullptr;
    if (keep > 0 && ftruncate(fd, static_cast<off_t>(keep)) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, keep > 0 ? "ab" : "wb");
    if (!file) ::close(fd);
    return file;
}

std::shared_ptr<WebRequest> WebClient::endAtOnce(std::shared_ptr<WebRequest> request, const std::string& error) {
    request->error_ = error;
    request->done_ = true;
    trace_.emit("request",
                {{"method", request->methodName()}, {"url", request->url()}, {"status", 0}, {"error", error}, {"bytes", 0}});
    log_.warning(std::string(request->methodName()) + " " + request->url() + ": " + error);
    return request;
}

std::shared_ptr<WebRequest> WebClient::postForm(const std::string& url,
                                                const std::vector<std::pair<std::string, std::string>>& fields,
                                                AnswerLimits limits) {
    auto request = std::make_shared<WebRequest>(WebRequest::Method::Post, url);
    CURL* scratch = curl_easy_init();
    for (const auto& [name, value] : fields) {
        if (!request->form_.empty()) request->form_ += '&';
        request->form_ += encode(scratch, name) + "=" + encode(scratch, value);
    }
    curl_easy_cleanup(scratch);
    return start(std::move(request), limits);
}

std::shared_ptr<WebRequest> WebClient::start(std::shared_ptr<WebRequest> request, AnswerLimits limits) {
    if (!isWebAddress(request->url())) return endAtOnce(std::move(request), kNotAWebAddress);
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    request->limits_ = limits;
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    if (limits.timeLimitSeconds != 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, limits.timeLimitSeconds);
    curl_easy_setopt(easy, CURLOPT_URL, request->url().c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeout);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallSeconds_);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Large reads: a frame takes in what arrived since the last one in few calls, so the
    // frame rate does not limit how fast a big pack comes down.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReadBuffer);
    // The content service on this machine is never reached through a proxy.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    if (request->offset_ > 0) {
        transfer->range = std::to_string(request->offset_) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, transfer->range.c_str());
        transfer->headers = curl_slist_append(nullptr, ("If-Range: " + request->check_.validator).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    }
    if (request->method() == WebRequest::Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->form_.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->form_.size()));
    }
    curl_multi_add_handle(multiOf(multi_), easy);
    transfers_.push_back(std::move(transfer));
    return request;
}

void WebClient::cancel(const std::shared_ptr<WebRequest>& request) {
    for (auto& t : transfers_)
        if (t->request == request && t->easy) {
            finish(*t, CURLE_ABORTED_BY_CALLBACK);
            request->error_ = "cancelled";
        }
    std::erase_if(transfers_, [](const auto& t) { return t->easy == nullptr; });
}

void WebClient::poll() {
    if (transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(multiOf(multi_), &running);
    for (auto& t : transfers_) {
        curl_off_t length = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        t->request->expected_ = static_cast<double>(length);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multiOf(multi_), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        finish(*transfer, message->data.result);
    }
    std::erase_if(transfers_, [](const auto& t) { return t->easy == nullptr; });
}

void WebClient::transferUntil(std::chrono::steady_clock::time_point until) {
    using namespace std::chrono;
    // Once something has arrived, a moment more lets the rest of it come, so that a fast
    // transfer is taken in by the large reads and not a wake-up for each piece.
    constexpr auto kGather = microseconds(1000);
    for (int running = 1; running > 0 && !transfers_.empty();) {
        auto left = duration_cast<microseconds>(until - steady_clock::now());
        if (left.count() <= 0) return;
        curl_multi_poll(multiOf(multi_), nullptr, 0, static_cast<int>((left.count() + 999) / 1000), nullptr);
        std::this_thread::sleep_until(std::min(until, steady_clock::now() + kGather));
        curl_multi_perform(multiOf(multi_), &running);
    }
}

std::string WebClient::errorText(const Transfer& transfer, int curlCode) {
    const WebRequest& request = *transfer.request;
    const AnswerLimits& limits = request.limits_;
    std::string_view detail = transfer.errorBuffer;
    switch (curlCode) {
        case CURLE_WRITE_ERROR:
            if (!request.limitError_.empty()) return request.limitError_;
            if (!request.rangeError_.empty()) return request.rangeError_;
            break;
        case CURLE_OPERATION_TIMEDOUT: {
            double elapsed = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_TOTAL_TIME, &elapsed);
            if (limits.timeLimitSeconds != 0 && elapsed + 0.5 >= static_cast<double>(limits.timeLimitSeconds))
                return "no whole answer within " + std::to_string(limits.timeLimitSeconds) + " s";
            break;
        }
        case CURLE_OUT_OF_MEMORY:
            // The transfer library says "out of memory" when headers pass its bound (100 KB);
            // before the first byte of the body, that is what happened.
            if (request.received_ == 0) return "the answer's headers are too large";
            break;
        default:
            break;
    }
    std::string text = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    return detail.empty() ? text : text + " (" + excerpt(detail) + ")";
}

void WebClient::checkFile(WebRequest& request) {
    const DownloadCheck& check = request.check_;
    if (check.size >= 0 && request.fileBytes() != static_cast<std::uint64_t>(check.size)) {
        request.error_ = "the file has " + std::to_string(request.fileBytes()) + " of its " + std::to_string(check.size) + " bytes";
        request.integrityFailed_ = true;
    } else if (request.digest_ && request.digest_->hex() != check.sha256) {
        request.error_ = "the file does not match its SHA-256";
        request.integrityFailed_ = true;
    }
}

void WebClient::finish(Transfer& transfer, int curlCode) {
    WebRequest& request = *transfer.request;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &request.status_);
    if (!request.writeError_.empty()) request.error_ = request.writeError_;
    else if (curlCode != CURLE_OK) request.error_ = errorText(transfer, curlCode);
    else if (request.status_ >= 400) request.error_ = "HTTP error " + std::to_string(request.status_);
    if (!request.filePath_.empty() && !request.bodyStarted_ && request.error_.empty() && !startBody(request))
        request.error_ = request.rangeError_.empty() ? request.writeError_ : request.rangeError_;
    if (request.file_) {
        bool closed = std::fclose(request.file_) == 0;
        request.file_ = nullptr;
        if (!closed && request.error_.empty()) request.error_ = request.writeError_ = "cannot write " + request.filePath_;
        if (request.error_.empty()) checkFile(request);
        // A failed download leaves nothing half-written behind, but for a transfer cut
        // short whose caller resumes: what arrived is sound and stays.
        bool resumable = request.check_.keepPartial && request.writeError_.empty() && request.limitError_.empty() &&
                         request.rangeError_.empty() && !request.integrityFailed_ && request.status_ < 400 &&
                         curlCode != CURLE_OK;
        if (request.failed() && !resumable) std::remove(request.filePath_.c_str());
    }
    request.done_ = true;
    curl_multi_remove_handle(multiOf(multi_), transfer.easy);
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
    curl_slist_free_all(transfer.headers);
    transfer.headers = nullptr;

    trace_.emit("request", {{"method", request.methodName()},
                            {"url", request.url()},
                            {"status", request.status()},
                            {"error", request.failed() ? nlohmann::ordered_json(request.error()) : nlohmann::ordered_json()},
                            {"bytes", request.size()}});
    if (request.failed()) log_.warning(std::string(request.methodName()) + " " + request.url() + ": " + request.error());
}

}  // namespace engine
