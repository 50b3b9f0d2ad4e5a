/*
 * Turns a catalogue folder into a web root of static files, with an nginx server block to serve
 * it. publish() drives one run: the options are checked and both folders resolved, the answers of
 * each app are read into apps_, and each listed pack is copied into a folder named after its
 * content. packs_ carries those folders from publishPack to copyTheRest, which leaves them out of
 * the plain copy. The steps share members and must keep their order, since later ones read what
 * earlier ones filled. A step that fails puts its reason in `why` and ends the run.
 */
#include "tools/CataloguePublisher.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/content/IniFile.h"
#include "engine/core/JsonParse.h"
#include "engine/net/Sha256.h"

namespace fs = std::filesystem;

namespace {

// App ids are decimal numbers of at most this many digits, as the service takes them.
constexpr int kMaxAppIdDigits = 12;
// The characters of a pack folder's digest in its name: enough that two packs never meet.
constexpr std::size_t kDigestLength = 16;
// Looked for at the front of an address to tell the catalogue's own packs, and replaced wherever
// it stands in a list's strings. publishPacks has to see it before fillBase replaces it.
constexpr const char* kBasePlaceholder = "{base}";

// The id becomes a folder name and part of a try_files path, so digits alone are let through:
// neither a slash nor a dot can get in. The server block's own test takes its length from the same
// constant.
bool isAppId(const std::string& text) {
    return !text.empty() && text.size() <= static_cast<std::size_t>(kMaxAppIdDigits) &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool isHostNameCharacter(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }
bool isAddressCharacter(unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; }
// strchr also finds the closing zero of its list, so without the test for '\0' a zero byte in an
// address would count as allowed.
bool isPathCharacter(unsigned char c) { return std::isalnum(c) || (c != '\0' && std::strchr("._~%/-", c) != nullptr); }

// Characters go through as unsigned char, since isalnum and its kind are undefined for negative
// values, which the bytes of UTF-8 text can be. Empty text passes; a caller that needs at least
// one character tests that itself, as isHost does.
template <class Allowed>
bool allOf(std::string_view text, Allowed allowed) {
    return std::all_of(text.begin(), text.end(), [&](unsigned char c) { return allowed(c); });
}

// A host name, an IPv4 address, or an IPv6 address in brackets.
bool isHost(std::string_view host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') return allOf(host.substr(1, host.size() - 2), isAddressCharacter);
    return !host.empty() && allOf(host, isHostNameCharacter);
}

// from_chars stops at the first character that is no digit, so the end must be compared as well:
// "80a" parses as 80 but is refused. Empty text is refused by the error code, 70000 by the range.
bool isPort(std::string_view digits) {
    int port = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return ec == std::errc() && end == digits.data() + digits.size() && port >= 1 && port <= 65535;
}

// HOST[:PORT], the port taken after the last colon outside brackets.
bool isAuthority(std::string_view authority, bool portNeeded) {
    auto colon = authority.rfind(':');
    // A colon with a bracket behind it belongs to the IPv6 address. "[::1]" therefore has no port,
    // while "[::1]:8080" splits at its last colon into "[::1]" and "8080".
    if (colon != std::string_view::npos && authority.find(']', colon) != std::string_view::npos) colon = std::string_view::npos;
    if (colon == std::string_view::npos) return !portNeeded && isHost(authority);
    return isHost(authority.substr(0, colon)) && isPort(authority.substr(colon + 1));
}

// An absolute http(s) address without query, fragment, quotes or spaces, so that it reads
// the same in a JSON text, a log line and a shell.
bool isBaseUrl(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (!url.starts_with(scheme)) continue;
        std::string_view rest = url.substr(scheme.size());
        // Without a slash, find gives npos: the path stays empty and substr(0, npos) takes the
        // whole rest as the authority. "?" and "#" are in none of the character sets, which is how
        // a query or a fragment is refused.
        auto slash = rest.find('/');
        std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        return isAuthority(rest.substr(0, slash), false) && allOf(path, isPathCharacter);
    }
    return false;
}

// HOST:PORT as nginx's listen takes it: a name or IPv4 address, "*", or [IPv6].
bool isListenAddress(std::string_view listen) {
    // The star is no host name character, so isAuthority would refuse "*:80"; it is taken here,
    // with its port checked.
    if (listen.starts_with("*:")) return isPort(listen.substr(2));
    return isAuthority(listen, true);
}

bool isAbsoluteWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// A path nginx reads as it stands inside double quotes: no variables, quotes or escapes.
bool isPlainConfigPath(const std::string& path) {
    return std::none_of(path.begin(), path.end(), [](unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == '$'; });
}

// A folder below the root named without "..", ".", empty parts or hidden parts.
bool isPlainRelativeFolder(const std::string& relative) {
    if (relative.empty() || relative.find('\\') != std::string::npos) return false;
    std::stringstream parts(relative);
    for (std::string part; std::getline(parts, part, '/');)
        if (part.empty() || part.front() == '.') return false;
    // getline gives no empty part after a last slash, so "books/1/" gets through the loop and is
    // refused here.
    return relative.back() != '/';
}

// Compares whole path parts, not characters, so "/data/books2" is not inside "/data/books". A
// folder counts as inside itself. An empty inner path, which packFiles passes when canonical
// fails, is not inside the root.
bool isInside(const fs::path& inner, const fs::path& outer) {
    auto [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a `to` that holds `from` itself cannot make
    // the loop endless. `from` must not be empty.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
}

void fillStrings(nlohmann::json& value, const std::string& base) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        replaceAll(text, kBasePlaceholder, base);
        value = text;
    }
    // Arrays and objects are walked to any depth. For an object the loop yields the values, so a
    // placeholder in a key stays as it is.
    if (value.is_structured())
        for (auto& inner : value) fillStrings(inner, base);
}

// A missing field and one of another type both read as empty text, so a number in "Url" neither
// throws nor counts as an address.
std::string textOf(const nlohmann::json& item, const char* field) {
    auto at = item.find(field);
    return at != item.end() && at->is_string() ? at->get<std::string>() : "";
}

// The file written beside its place and then renamed into it, so that a server never
// hands out half of it.
bool writeWhole(const fs::path& path, const std::string& text, std::string& why) {
    // The partial file is in the same folder as its target, so the rename stays within one file
    // system. Its leading dot puts it under the server block's rule that answers 404 for hidden
    // names.
    fs::path partial = path.parent_path() / ("." + path.filename().string() + ".partial");
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    {
        // The inner block closes the stream before the rename. A folder that could not be made
        // shows up here too, as a file that cannot be written.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            why = "cannot write '" + partial.string() + "'";
            return false;
        }
    }
    fs::rename(partial, path, error);
    if (error) why = "cannot write '" + path.string() + "': " + error.message();
    return !error;
}

// A copy with the file's time of change, so that the server's validators (ETag,
// Last-Modified) stay while the bytes do, and a resumed download goes on across a publish.
bool copyFile(const fs::path& from, const fs::path& to, std::string& why) {
    std::error_code error;
    auto changed = fs::last_write_time(from, error);
    // Equal size and equal time of change count as the same file, which is then left untouched.
    // This works on the next publish because the copy is given its source's time below.
    if (!error && fs::exists(to) && fs::file_size(to, error) == fs::file_size(from, error) && fs::last_write_time(to, error) == changed)
        return true;
    fs::create_directories(to.parent_path(), error);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (!error) fs::last_write_time(to, changed, error);
    if (error) why = "cannot copy '" + from.string() + "' to '" + to.string() + "': " + error.message();
    return !error;
}

// nginx's server block for the web root: the two answers at the service's addresses, JSON
// as JSON, validators for ranges, and the cache headers that let an edge cache keep a
// pack's files for good while it asks again for everything that changes.
std::string serverBlock(const std::string& listen, const std::string& webRoot) {
    // Both numbers come from the constants that isAppId and folderName use, so the patterns read
    // "{1,12}" and "{16}" and change along with them.
    std::string digits = std::to_string(kMaxAppIdDigits), length = std::to_string(kDigestLength);
    // nginx takes the first regex location that matches, so their order counts: an info file
    // inside a version folder matches the last pattern too, but gets "no-cache" from the one
    // before. The last header has no "always", which keeps a 404 at such an address from being
    // marked as lasting.
    std::string text = R"(# A catalogue published by nura-pack; include this file inside nginx's http block.
server {
    listen LISTEN;
    root "WEBROOT";
    etag on;
    types {
        application/json json;
        text/plain txt;
        video/mp4 mp4;
        image/png png;
        image/jpeg jpg jpeg;
    }
    default_type application/octet-stream;
    charset utf-8;
    charset_types application/json text/plain;

    # Half-written files of a publish under way are not served.
    location ~ /\. {
        return 404;
    }
    # The version check and the book list, for every app id published.
    location = /service/version.aspx {
        if ($arg_appid = "") {
            return 400;
        }
        if ($arg_appid !~ "^[0-9]{1,DIGITS}$") {
            return 404;
        }
        add_header Cache-Control "no-cache" always;
        try_files /service/$arg_appid/version.json =404;
    }
    location = /service/list_cdn.aspx {
        if ($arg_appid = "") {
            return 400;
        }
        if ($arg_appid !~ "^[0-9]{1,DIGITS}$") {
            return 404;
        }
        add_header Cache-Control "no-cache" always;
        try_files /service/$arg_appid/list_cdn.json =404;
    }
    location /service/ {
        add_header Cache-Control "no-cache" always;
    }
    # A pack's info file is asked with a new query each time: a cache asks again, keeps no copies.
    location ~ /AssetBundleInfo\.txt$ {
        add_header Cache-Control "no-cache" always;
    }
    # A pack's folder is named after its version and its bytes: its files never change.
    location ~ "/v[0-9]+-[0-9a-f]{LENGTH}/[^/]+$" {
        add_header Cache-Control "public, max-age=31536000, immutable";
    }
}
)";
    replaceAll(text, "LISTEN", listen);
    replaceAll(text, "WEBROOT", webRoot);
    replaceAll(text, "DIGITS", digits);
    replaceAll(text, "LENGTH", length);
    return text;
}

}  // namespace

CataloguePublisher::CataloguePublisher(Options options, std::ostream& out) : options_(std::move(options)), out_(out) {
    while (!options_.base.empty() && options_.base.back() == '/') options_.base.pop_back();
}

void CataloguePublisher::warn(const std::string& text) { out_ << "nura-pack: warning: " << text << "\n"; }

// publishPacks comes before fillBase because it knows the catalogue's own packs by their
// placeholder. copyTheRest needs packs_ complete for all apps, and the answers are written once
// the folders they name are in place.
bool CataloguePublisher::publish(std::string& why) {
    if (!checkOptions(why) || !readAnswers(why)) return false;
    for (auto& [appId, app] : apps_)
        if (!publishPacks(appId, app, why) || !fillBase(appId, app.list, why)) return false;
    if (!copyTheRest(why) || !writeAnswers(why) || !writeServerBlock(why)) return false;
    std::string ids;
    for (const auto& [appId, app] : apps_) ids += (ids.empty() ? "" : ", ") + appId;
    out_ << "nura-pack: published the catalogue of app " << ids << " (" << packs_.size() << " packs, " << added_.size() << " new) into "
         << web_.string() << " for " << options_.base << "; nginx: include " << (fs::path(options_.out) / kServerBlock).string()
         << " (listening on " << options_.listen << ")\n";
    return true;
}

bool CataloguePublisher::checkOptions(std::string& why) {
    if (!isBaseUrl(options_.base)) {
        why = "--base takes an absolute http or https address without query or spaces, not '" + options_.base + "'";
        return false;
    }
    if (!isListenAddress(options_.listen)) {
        why = "--listen takes HOST:PORT (a port from 1 to 65535), not '" + options_.listen + "'";
        return false;
    }
    std::error_code error;
    if (!fs::is_directory(fs::path(options_.root) / "service", error)) {
        why = "'" + options_.root + "' is no catalogue: it has no service folder";
        return false;
    }
    // canonical resolves links, so the tests below compare real places. The output folder may not
    // exist yet, which weakly_canonical allows.
    root_ = fs::canonical(options_.root, error);
    fs::path out = fs::weakly_canonical(fs::absolute(options_.out), error);
    if (error) {
        why = "cannot use '" + options_.out + "': " + error.message();
        return false;
    }
    // copyTheRest walks the whole root, so with the web root inside it the walk could meet its own
    // output.
    if (isInside(out, root_) || isInside(root_, out)) {
        why = "the web root cannot lie inside the catalogue, nor the catalogue inside it";
        return false;
    }
    web_ = out / kWebRoot;
    if (!isPlainConfigPath(web_.string())) {
        why = "'" + web_.string() + "' holds a character nginx would not read as a path (a quote, a backslash, a $)";
        return false;
    }
    fs::create_directories(web_, error);
    if (error) why = "cannot make '" + web_.string() + "': " + error.message();
    return !error;
}

bool CataloguePublisher::readAnswer(const fs::path& file, std::string& text, std::string& why) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    // symlink_status does not follow a link, so a link is refused even when it leads to a regular
    // file. The size is tested before the read, which keeps a huge file out of memory; exactly
    // 1048576 bytes still pass.
    if (error || !fs::is_regular_file(fs::symlink_status(file))) {
        why = "'" + file.string() + "' is missing or no plain file";
        return false;
    }
    if (size > kMaxAnswerBytes) {
        why = "'" + file.string() + "' is larger than an answer may be (" + std::to_string(kMaxAnswerBytes) + " bytes)";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A stray entry is warned about and passed over, but an app folder with a missing or malformed
// answer ends the run. That happens before a pack is copied, so what was published earlier stays
// as it is.
bool CataloguePublisher::readAnswers(std::string& why) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root_ / "service", error)) {
        std::string appId = entry.path().filename().string();
        if (!entry.is_directory() || entry.is_symlink() || !isAppId(appId)) {
            warn("'" + entry.path().string() + "' is not published: an app's answers are in a folder named after its id");
            continue;
        }
        App app;
        std::string listText;
        if (!readAnswer(entry.path() / "version.json", app.version, why) || !readAnswer(entry.path() / "list_cdn.json", listText, why))
            return false;
        std::string versionUnread, listUnread;
        // The version answer is parsed only as a check: app.version keeps the text that was read
        // and is written out unchanged. The list is kept as JSON because publishPacks and fillBase
        // edit it.
        auto version = engine::parseJson(app.version, versionUnread);
        auto list = engine::parseJson(listText, listUnread);
        if (!version || !version->is_object()) {
            why = "the version answer of app " + appId + " is no JSON object" + (version ? "" : ": " + versionUnread);
            return false;
        }
        if (!list || !list->is_array()) {
            why = "the book list of app " + appId + " is no JSON array" + (list ? "" : ": " + listUnread);
            return false;
        }
        app.list = std::move(*list);
        apps_[appId] = std::move(app);
    }
    if (error) why = "cannot read '" + (root_ / "service").string() + "': " + error.message();
    else if (apps_.empty()) why = "'" + (root_ / "service").string() + "' holds no app's answers";
    return !error && !apps_.empty();
}

// Gives each pack of the catalogue its folder and rewrites the item to name it. With Url "{base}/"
// and Path "books/1/" the address is "{base}/books/1/" and `relative` ends up as "books/1". For
// version 3, Path then becomes "books/1/v3-" with 16 hex digits and a slash.
bool CataloguePublisher::publishPacks(const std::string& appId, App& app, std::string& why) {
    for (std::size_t i = 0; i < app.list.size(); ++i) {
        nlohmann::json& item = app.list[i];
        std::string where = "the book list of app " + appId + ", item " + std::to_string(i + 1);
        if (!item.is_object()) {
            why = where + " is no JSON object";
            return false;
        }
        std::string folder = textOf(item, "Url") + textOf(item, "Path");
        if (folder.rfind(kBasePlaceholder, 0) != 0) continue;  // served from elsewhere
        std::string relative = folder.substr(std::string(kBasePlaceholder).size());
        // The new folder's name is appended to Path, so the address has to end in a slash to take
        // it.
        if (relative.empty() || relative.back() != '/') {
            warn(where + ": '" + folder + "' is no folder address (it must end in /); its pack is not published");
            continue;
        }
        // With nothing but slashes, find_first_not_of gives npos, and min turns that into erasing
        // the whole text. The empty result skips pop_back, which needs a character, and is then
        // refused by isPlainRelativeFolder.
        relative.erase(0, std::min(relative.size(), relative.find_first_not_of('/')));
        if (!relative.empty()) relative.pop_back();
        if (!isPlainRelativeFolder(relative)) {
            why = where + ": '" + folder + "' is no plain folder of the catalogue";
            return false;
        }
        if (!fs::is_regular_file(fs::symlink_status(root_ / relative / kInfoFile))) {
            // An item without a pack stays in the list with its Path as it was. contains is asked
            // first, since item["use"] on a missing field would add a null to the published list.
            if (item.contains("use") && item["use"] == true)
                warn(where + " is offered, but '" + (root_ / relative).string() + "' holds no pack");
            continue;
        }
        std::string published = publishPack(relative, why);
        if (published.empty()) return false;
        item["Path"] = textOf(item, "Path") + published + "/";
    }
    return true;
}

std::string CataloguePublisher::publishPack(const std::string& relative, std::string& why) {
    // Several items, also of different apps, may name one folder: it is read and copied once, and
    // each item gets the same name.
    if (auto known = packs_.find(relative); known != packs_.end()) return known->second;
    fs::path source = root_ / relative;
    std::vector<fs::path> files;
    if (!packFiles(source, files, why)) return "";
    std::string name = folderName(source, files, why);
    if (name.empty()) return "";
    fs::path target = web_ / relative / name;
    // The name is made from the content, so a folder already there under this name stands for the
    // same files and is not copied again.
    if (!fs::is_directory(target)) {
        // Gathered beside its place and renamed into it: the book list never names a
        // folder that is not whole.
        fs::path partial = web_ / relative / ("." + name + ".partial");
        std::error_code error;
        // Clears what an interrupted run may have left, so that no stray file is renamed into the
        // pack. copyFile makes the folder anew with the first file.
        fs::remove_all(partial, error);
        for (const auto& file : files)
            if (!copyFile(file, partial / file.filename(), why)) return "";
        fs::rename(partial, target, error);
        if (error) {
            why = "cannot make '" + target.string() + "': " + error.message();
            return "";
        }
        added_.insert(relative + "/" + name);
    }
    // Recorded for a folder that was already there as well, since copyTheRest goes by packs_ to
    // leave the pack's source out.
    packs_[relative] = name;
    return name;
}

bool CataloguePublisher::packFiles(const fs::path& source, std::vector<fs::path>& files, std::string& why) {
    std::error_code error;
    if (!isInside(fs::canonical(source, error), root_)) {
        why = "'" + source.string() + "' leads outside the catalogue";
        return false;
    }
    for (const auto& entry : fs::directory_iterator(source, error)) {
        if (entry.is_symlink() || !entry.is_regular_file()) {
            why = "'" + entry.path().string() + "' is not a plain file; a pack holds files only";
            return false;
        }
        files.push_back(entry.path());
    }
    if (error) why = "cannot read '" + source.string() + "': " + error.message();
    // A directory is listed in no fixed order and the digest depends on the order, so without the
    // sort the same pack could get another name on the next run.
    std::sort(files.begin(), files.end());
    return !error;
}

std::string CataloguePublisher::folderName(const fs::path& source, const std::vector<fs::path>& files, std::string& why) {
    std::error_code error;
    // file_size gives the largest value of its type when it fails, so an info file that cannot be
    // measured is refused by the same comparison.
    if (fs::file_size(source / kInfoFile, error) > IniFile::kMaxFileBytes) {
        why = "'" + (source / kInfoFile).string() + "' is larger than an info file may be";
        return "";
    }
    IniFile info;
    std::ifstream infoText(source / kInfoFile, std::ios::binary);
    info.Load(infoText);
    engine::Sha256 digest;
    for (const auto& file : files) {
        // One line for the name and one for the digest of the bytes, so renaming a file changes
        // the folder's name just as a change of content does. The path is left out: moving the
        // catalogue elsewhere keeps the names.
        std::string line = file.filename().string() + "\n" + engine::Sha256::ofFile(file.string()) + "\n";
        digest.add(line.data(), line.size());
    }
    return "v" + std::to_string(info.GetInt("VerSion/Ver", 0)) + "-" + digest.hex().substr(0, kDigestLength);
}

bool CataloguePublisher::fillBase(const std::string& appId, nlohmann::json& list, std::string& why) {
    fillStrings(list, options_.base);
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string url = textOf(list[i], "Url");
        // Items served from elsewhere are tested here too. A missing or empty Url passes, while
        // "/packs/" is refused because it names no scheme.
        if (!url.empty() && !isAbsoluteWebAddress(url)) {
            why = "the book list of app " + appId + ", item " + std::to_string(i + 1) + ": its Url '" + url +
                  "' is no absolute http or https address";
            return false;
        }
    }
    return true;
}

bool CataloguePublisher::copyTheRest(std::string& why) {
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(root_, error); !error && entry != fs::recursive_directory_iterator();
         entry.increment(error)) {
        fs::path relative = fs::relative(entry->path(), root_);
        bool hidden = entry->path().filename().string().front() == '.';
        // The first path part decides for "service", so the top folder of that name is left out,
        // but not "books/service". A pack folder that no book list names is not in packs_ and goes
        // out under its own path.
        bool skipped = *relative.begin() == "service" || packs_.contains(relative.string()) || hidden;
        // `continue` passes over just the entry itself; without this call the walk would still go
        // down into a skipped folder.
        if (entry->is_directory() && (skipped || entry->is_symlink())) entry.disable_recursion_pending();
        if (skipped) continue;
        if (entry->is_symlink()) {
            warn("'" + entry->path().string() + "' is a link and is not published");
            continue;
        }
        if (entry->is_regular_file() && !copyFile(entry->path(), web_ / relative, why)) return false;
    }
    if (error) why = "cannot read '" + root_.string() + "': " + error.message();
    return !error;
}

bool CataloguePublisher::writeAnswers(std::string& why) {
    for (const auto& [appId, app] : apps_) {
        fs::path folder = web_ / "service" / appId;
        // Non-ASCII text such as Korean stays UTF-8 instead of becoming escapes. `replace` puts
        // the replacement character where the text is not valid UTF-8; by default dump would throw
        // there.
        std::string list = app.list.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        if (!writeWhole(folder / "version.json", app.version, why) || !writeWhole(folder / "list_cdn.json", list, why)) return false;
    }
    return true;
}

bool CataloguePublisher::writeServerBlock(std::string& why) {
    // Written beside the web root and not in it, so the server does not hand out its own
    // configuration.
    return writeWhole(fs::path(options_.out) / kServerBlock, serverBlock(options_.listen, web_.string()), why);
}
