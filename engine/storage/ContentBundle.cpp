/*
 * Opens a zip archive through libzip, from a file or from memory, and hands it out only after its
 * directory and header have passed the checks. Both ways of opening end in checked(), which first
 * records every file's name and size and then reads the header against that record. Later reads
 * look names up there before they touch the archive. Once open, the names and sizes no longer
 * change and are read without a lock; mutex_ guards the archive handle itself.
 */
#include "engine/storage/ContentBundle.h"

#include <zip.h>

#include <algorithm>

#include "engine/core/JsonFields.h"
#include "engine/core/JsonParse.h"

namespace engine {

namespace {
// zip_open() reports a bare code, which has to be wrapped in an error object to get its text. The
// text may belong to that object, so it is copied before the object is released.
std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}
}  // namespace

bool ContentBundle::isSafeEntryPath(const std::string& path) {
    if (path.empty() || path.size() > 1024 || path.front() == '/') return false;
    std::size_t start = 0;
    // The comparison includes the end so that a trailing slash is caught: for "a/" the second
    // round starts at 2, the length, finds an empty part and refuses the path.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    // The characters are taken as unsigned: as signed ones, the bytes of UTF-8 names above 0x7f
    // would be negative and count as control characters.
    return std::none_of(path.begin(), path.end(), [](unsigned char c) { return c < 0x20 || c == '\\' || c == 0x7f; });
}

std::unique_ptr<ContentBundle> ContentBundle::open(const std::string& path, std::string& why, Limits limits) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's own records with each other and fail the
    // open when they disagree.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        why = code == ZIP_ER_NOENT || code == ZIP_ER_OPEN ? "cannot be opened: " + zipErrorText(code)
                                                          : "not a bundle archive: " + zipErrorText(code);
        return nullptr;
    }
    // The bundle owns the archive from here, so a refusal in checked() closes it through the
    // destructor.
    return checked(std::unique_ptr<ContentBundle>(new ContentBundle(path, archive)), limits, why);
}

std::unique_ptr<ContentBundle> ContentBundle::openBytes(std::vector<std::uint8_t> bytes, std::string& why, Limits limits) {
    // The archive reads the bundle's own copy, which lives as long as it.
    auto bundle = std::unique_ptr<ContentBundle>(new ContentBundle("(memory)", nullptr, std::move(bytes)));
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which belongs to the bundle.
    zip_source_t* source = zip_source_buffer_create(bundle->bytes_.data(), bundle->bytes_.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        why = std::string("not a bundle archive: ") + zip_error_strerror(&error);
        // A failed open leaves the source with the caller; a successful one passes it to the
        // archive. The reason is copied first, while the error still holds it.
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    bundle->archive_ = archive;
    // Moving the pointer does not move the bundle, so the buffer the archive reads stays where it
    // is.
    return checked(std::move(bundle), limits, why);
}

// The order matters: readHeader() finds the header and the descriptions through sizes_, which
// checkEntries() fills. On a failure the bundle is destroyed on return.
std::unique_ptr<ContentBundle> ContentBundle::checked(std::unique_ptr<ContentBundle> bundle, const Limits& limits, std::string& why) {
    if (!bundle->checkEntries(limits, why) || !bundle->readHeader(why)) return nullptr;
    return bundle;
}

ContentBundle::~ContentBundle() {
    // Closes without writing anything. There is no archive when openBytes() failed; otherwise it
    // goes here, before the bytes it reads, since members are destroyed after this body.
    if (archive_) zip_discard(archive_);
}

bool ContentBundle::checkEntries(const Limits& limits, std::string& why) {
    zip_int64_t count = zip_get_num_entries(archive_, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.entries) {
        why = "holds " + std::to_string(count) + " entries, more than " + std::to_string(limits.entries);
        return false;
    }
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // libzip marks which parts of the answer it filled in, so name and size are used only when
        // both are marked.
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            why = "entry " + std::to_string(i) + " cannot be read";
            return false;
        }
        std::string name = stat.name;
        // Folders are only where the files are; they hold nothing.
        if (!name.empty() && name.back() == '/' && stat.size == 0) continue;
        // A name that ends in "/" but has a size gets this far and fails on its empty last part.
        if (!isSafeEntryPath(name)) {
            why = "entry " + std::to_string(i) + " has a path outside the bundle";
            return false;
        }
        if (stat.size > limits.entryBytes) {
            why = "entry '" + name + "' is " + std::to_string(stat.size) + " bytes, more than the " + std::to_string(limits.entryBytes) +
                  " allowed";
            return false;
        }
        // sizes_ is keyed by name, and read() opens entries by name, so a second entry of the same
        // name would be ambiguous.
        if (sizes_.contains(name)) {
            why = "entry '" + name + "' is there twice";
            return false;
        }
        // Checked after each entry rather than at the end: the size added is at most entryBytes
        // and the sum before it at most totalBytes, so the sum does not wrap for limits that fit
        // together in 64 bits.
        total += stat.size;
        if (total > limits.totalBytes) {
            why = "its entries unpack to more than the " + std::to_string(limits.totalBytes) + " bytes allowed";
            return false;
        }
        sizes_[name] = stat.size;
    }
    return true;
}

bool ContentBundle::readText(const std::string& entry, std::vector<std::uint8_t>& bytes, std::string& why) const {
    // A missing entry has size 0, passes here and is reported by read().
    if (entrySize(entry) > limits::kBundleTextBytes) {
        why = "entry '" + entry + "' is " + std::to_string(entrySize(entry)) + " bytes, more than the " +
              std::to_string(limits::kBundleTextBytes) + " a description may be";
        return false;
    }
    return read(entry, bytes, why);
}

bool ContentBundle::readHeader(std::string& why) {
    std::vector<std::uint8_t> bytes;
    if (!readText(kHeader, bytes, why)) {
        why = "no header: " + why;
        return false;
    }
    std::string unread;
    // A header that does not parse becomes a null value, which the object check below turns away.
    const nlohmann::json header =
        parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), unread).value_or(nlohmann::json());
    std::string format;
    int version = 0;
    JsonFields fields(header, "its header");
    fields.text("format", format).integer("version", version);
    // The format is judged before any complaint about the fields, so another program's file is
    // reported as no bundle rather than as one with a bad version.
    if (!header.is_object() || format != kFormat) {
        why = "its header is not a bundle's";
        return false;
    }
    if (!fields.ok() || !header.contains("version")) {
        why = fields.ok() ? "its header has no version" : fields.why();
        return false;
    }
    // Versions must match exactly; an older one is refused like a newer one.
    if (version != kVersion) {
        why = "it is of version " + std::to_string(version) + "; this app reads version " + std::to_string(kVersion);
        return false;
    }
    if (!header.contains("assets") || !header["assets"].is_array()) {
        why = "its header lists no assets";
        return false;
    }
    for (const auto& asset : header["assets"]) {
        // The name is checked as part of its entry path: "../x" becomes "assets/../x.json" and is
        // refused for its ".." part.
        if (!asset.is_string() || !isSafeEntryPath(descriptionEntry(asset.get<std::string>()))) {
            why = "its header names an asset that cannot be";
            return false;
        }
        if (!hasEntry(descriptionEntry(asset.get<std::string>()))) {
            why = "asset '" + asset.get<std::string>() + "' has no description";
            return false;
        }
        assets_.push_back(asset.get<std::string>());
    }
    return true;
}

bool ContentBundle::hasAsset(const std::string& name) const { return std::find(assets_.begin(), assets_.end(), name) != assets_.end(); }

// Gives 0 for a missing entry as well as an empty one; hasEntry() tells them apart.
std::uint64_t ContentBundle::entrySize(const std::string& entry) const {
    auto it = sizes_.find(entry);
    return it == sizes_.end() ? 0 : it->second;
}

bool ContentBundle::read(const std::string& entry, std::vector<std::uint8_t>& bytes, std::string& why) const {
    auto size = sizes_.find(entry);
    if (size == sizes_.end()) {
        why = "no entry '" + entry + "'";
        return false;
    }
    // Held from opening the entry to closing it, and over the error text, which belongs to the
    // archive.
    std::lock_guard lock(mutex_);
    zip_file_t* file = zip_fopen(archive_, entry.c_str(), 0);
    if (!file) {
        why = "entry '" + entry + "' cannot be opened: " + zip_strerror(archive_);
        return false;
    }
    // The bytes grow as they come: an entry that says more than it holds costs what it
    // holds, not what it says. Reserved address space is no memory until it is written.
    bytes.clear();
    bytes.reserve(size->second);
    std::uint8_t chunk[64 * 1024];
    // For an entry that says 10 bytes but gives 15, at most 11 are kept; 11 is over 10, so the
    // loop ends and the entry is refused. One that gives exactly 10 is read once more, and that
    // read has to return 0.
    zip_int64_t got = 0;
    // One byte more than the archive says must not be there either.
    while (bytes.size() <= size->second && (got = zip_fread(file, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + std::min<std::uint64_t>(static_cast<std::uint64_t>(got), size->second + 1 - bytes.size()));
    zip_fclose(file);
    if (got < 0 || bytes.size() != size->second) {
        why = "entry '" + entry + "' does not read as the " + std::to_string(size->second) + " bytes it says";
        // Emptied so that the caller is not left with part of an entry.
        bytes = {};
        return false;
    }
    return true;
}

bool ContentBundle::description(const std::string& asset, nlohmann::json& out, std::string& why) const {
    // Only assets listed in the header are given, even if another entry lies under "assets/".
    if (!hasAsset(asset)) {
        why = "no asset '" + asset + "'";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!readText(descriptionEntry(asset), bytes, why)) return false;
    std::string unread;
    auto parsed = parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), unread);
    if (!parsed || !parsed->is_object()) {
        why = "the description of '" + asset + "' is not an object tree: " + (parsed ? jsonKind(*parsed) : unread);
        return false;
    }
    // Written on success alone; on a failure the caller's value is untouched.
    out = std::move(*parsed);
    return true;
}

}  // namespace engine
