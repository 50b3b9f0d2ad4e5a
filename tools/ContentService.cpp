/*
 * Answers HTTP requests from a directory: two fixed routes return an app id's JSON, and a
 * catch-all route streams regular files under the root. The constructor registers the handlers
 * first, then makes the gate whose callback passes each stream to the router. Host and port are
 * stored by start(), so the base address put into the book list is complete only once that has
 * succeeded. Log lines from the router and the gate meet in note(), behind one mutex.
 */
#include "tools/ContentService.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "tools/ClientStream.h"
#include "tools/ConnectionGate.h"
#include "tools/ServiceRouter.h"

namespace fs = std::filesystem;

namespace {

// One to 12 digits, so the id can serve as a folder name: "480" passes, while "", "4/8" and ".."
// fail. Taking unsigned char keeps isdigit defined for bytes above 127.
bool isAppId(const std::string& text) {
    return !text.empty() && text.size() <= 12 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// When the file can't be opened, `text` keeps its old value. An empty file still counts as read.
bool readFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// The search goes on after the inserted text, so a `to` that contains `from` isn't replaced again.
// `from` must not be empty, or the loop would never end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
}

// The file under root that a request path names, or nothing when the path would leave the
// root (through "..", a link, or an absolute part) or names no regular file.
std::optional<fs::path> fileUnder(const fs::path& root, const std::string& requestPath) {
    // Drops the leading slash: "/packs/a.json" becomes "packs/a.json". Joined as an absolute path,
    // it would replace the base.
    fs::path relative = fs::path(requestPath).relative_path();
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;
    std::error_code error;
    fs::path base = fs::canonical(root, error);
    if (error) return std::nullopt;
    // Links are resolved here as they were for the base, so the two compare in the same form. A
    // missing tail is no error yet; is_regular_file turns it down below.
    fs::path file = fs::weakly_canonical(base / relative, error);
    if (error) return std::nullopt;
    // Compares whole path parts, not characters: with the root /srv/data, /srv/data2/x differs at
    // its second name and is refused.
    auto [rootEnd, fileAt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (rootEnd != base.end() || !fs::is_regular_file(file, error)) return std::nullopt;
    return file;
}

std::string contentType(const fs::path& file) {
    std::string ext = file.extension().string();
    if (ext == ".json") return "application/json; charset=utf-8";
    if (ext == ".txt" || ext == ".ini") return "text/plain; charset=utf-8";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".mp4") return "video/mp4";
    return "application/octet-stream";
}

// The same file, as long as its size and its time of change stay.
std::string etagOf(const fs::path& file, std::size_t size) {
    std::error_code error;
    auto changed = fs::last_write_time(file, error).time_since_epoch().count();
    // The quotes belong to the tag, because If-Range is compared with the whole string. The time
    // count can be negative, depending on the clock's epoch; the cast keeps a minus sign out.
    return "\"" + std::to_string(size) + "-" + std::to_string(static_cast<unsigned long long>(changed)) + "\"";
}

// The file's time of change as an HTTP date.
std::string lastModifiedOf(const fs::path& file) {
    std::error_code error;
    auto changed = std::chrono::file_clock::to_sys(fs::last_write_time(file, error));
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(changed));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

// The range of an answer, made one the library answers rightly: none for a file that has
// changed since (If-Range no longer matches) or for several ranges, which are answered
// with the whole file; one range within the file, its ends filled in; false for a range
// that no byte of the file satisfies (past its end, or the last 0 bytes).
bool answerableRange(httplib::Ranges& ranges, std::size_t size, const std::string& ifRange, const std::string& etag,
                     const std::string& modified) {
    if (ranges.size() > 1 || (!ifRange.empty() && ifRange != etag && ifRange != modified)) ranges.clear();
    if (ranges.empty()) return true;
    long long first = ranges.front().first, last = ranges.front().second;
    auto end = static_cast<long long>(size);
    // A negative first marks the suffix form. Of 2000 bytes, the last 500 become 1500 to 1999;
    // asking for more than the file holds starts at 0.
    if (first < 0) {
        // The last `last` bytes.
        if (last <= 0 || end == 0) return false;
        first = std::max(0LL, end - last);
        last = end - 1;
    }
    if (first >= end) return false;
    // An open or too distant end becomes the last byte: from 100 on, in a file of 1000, gives 100
    // to 999.
    if (last < 0 || last >= end) last = end - 1;
    ranges.front() = {static_cast<ssize_t>(first), static_cast<ssize_t>(last)};
    return true;
}

}  // namespace

// The gate is declared after the router, so it is destroyed first, while the router its callback
// uses still exists.
ContentService::ContentService(std::string root, std::ostream& log)
    : root_(std::move(root)), log_(log), router_(std::make_unique<ServiceRouter>()) {
    routes();
    gate_ = std::make_unique<ConnectionGate>(
        [this](ClientStream& stream, bool last) {
            bool closed = false;
            return router_->process_request(stream, last, closed, nullptr) && !closed;
        },
        [this](const std::string& line) { note(line); });
}

ContentService::~ContentService() { stop(); }

bool ContentService::start(const std::string& host, int port) {
    host_ = host;
    if (!gate_->start(host, port)) return false;
    // Read back from the gate, since a requested port of 0 leaves the choice to the system.
    port_ = gate_->port();
    router_->setListening(gate_->listening());
    return true;
}

void ContentService::stop() {
    router_->setListening(-1);
    gate_->stop();
}

void ContentService::note(const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_ << line << std::endl;
}

void ContentService::routes() {
    // Makes the handler for one JSON file. The inner lambda copies its captures because it runs
    // long after routes() has returned.
    auto answer = [this](const char* fileName, bool fillBase) {
        return [this, fileName, fillBase](const httplib::Request& req, httplib::Response& res) {
            if (!req.has_param("appid")) {
                res.status = 400;
                res.set_content("appid is missing\n", "text/plain");
                return;
            }
            std::string appId = req.get_param_value("appid");
            std::string text;
            // The id is checked before it becomes part of a path; a malformed id and an unknown
            // one get the same 404.
            if (!isAppId(appId) || !readFile(fs::path(root_) / "service" / appId / fileName, text)) {
                res.status = 404;
                res.set_content("unknown appid '" + appId + "'\n", "text/plain");
                return;
            }
            // The address is asked for at each request, as the port isn't known yet when the
            // routes are made.
            if (fillBase) replaceAll(text, "{base}", baseUrl());
            res.set_content(text, "application/json; charset=utf-8");
        };
    };
    router_->Get("/service/version.aspx", answer("version.json", false));
    router_->Get("/service/list_cdn.aspx", answer("list_cdn.json", true));
    // Registered last, because the library takes the first pattern that matches and this one would
    // also take the two service paths.
    router_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        auto file = fileUnder(root_, req.path);
        if (!file) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        auto size = static_cast<std::size_t>(fs::file_size(*file));
        // Validators, so that a client can resume a file only while it is the same file.
        std::string etag = etagOf(*file, size), modified = lastModifiedOf(*file);
        res.set_header("ETag", etag);
        res.set_header("Last-Modified", modified);
        res.set_header("Accept-Ranges", "bytes");
        // The range is corrected in the request itself, since that is where the library reads it
        // when it cuts the answer.
        auto& ranges = const_cast<httplib::Request&>(req).ranges;
        if (!answerableRange(ranges, size, req.get_header_value("If-Range"), etag, modified)) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            ranges.clear();
            return;
        }
        // Shared, because the provider is stored as a copyable function and a stream can't be
        // copied.
        auto stream = std::make_shared<std::ifstream>(*file, std::ios::binary);
        res.set_content_provider(size, contentType(*file), [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::vector<char> chunk(std::min<std::size_t>(length, 64 * 1024));
            stream->seekg(static_cast<std::streamoff>(offset));
            stream->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            auto got = static_cast<std::size_t>(stream->gcount());
            // A read that yields nothing, as when the file has shrunk meanwhile, returns false and
            // ends the transfer.
            return got > 0 && sink.write(chunk.data(), got);
        });
    });
    router_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        std::string query;
        for (const auto& [key, value] : req.params) query += (query.empty() ? "?" : "&") + key + "=" + value;
        note(req.method + " " + req.path + query + " -> " + std::to_string(res.status));
    });
}
