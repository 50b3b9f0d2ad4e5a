/*
 * Gathers the entries of a bundle in memory and writes them as one zip archive. Adding an asset
 * records its name and its description; adding a folder does that from its "tree.json" and takes
 * the other files in it as they are. The archive is not touched before write(), which makes the
 * header from the recorded names, checks every path and passes the buffers to libzip. Because
 * write() changes nothing in the writer, it can be called again.
 */
#include "engine/storage/ContentBundleWriter.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/FileBytes.h"
#include "engine/core/JsonParse.h"
#include "engine/storage/ContentBundle.h"

namespace engine {

namespace {
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
}  // namespace

// Name and description are recorded together, since ContentBundle refuses a header naming an asset
// without one. The name is not checked until write().
void ContentBundleWriter::addAsset(const std::string& name, const nlohmann::json& description) {
    assets_.push_back(name);
    entries_.push_back({ContentBundle::descriptionEntry(name), bytesOf(description.dump()), true});
}

void ContentBundleWriter::addFile(const std::string& entry, std::vector<std::uint8_t> bytes) {
    entries_.push_back({entry, std::move(bytes), false});
}

bool ContentBundleWriter::addFolder(const std::string& folder, std::string& why) {
    namespace fs = std::filesystem;
    fs::path root(folder);
    fs::path treePath = root / "tree.json";
    auto treeBytes = readFileBytes(treePath.string());
    std::string unread;
    auto tree =
        treeBytes ? parseJson(std::string_view(reinterpret_cast<const char*>(treeBytes->data()), treeBytes->size()), unread) : std::nullopt;
    if (!tree || !tree->is_object()) {
        why = "'" + treePath.string() + "' is not an object tree" + (unread.empty() ? "" : ": " + unread);
        return false;
    }
    std::error_code error;
    std::vector<fs::path> files;
    // Ends at the first error, which is reported below. Only the "tree.json" at the top is left
    // out; one in a subfolder is a file like any other.
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path() != treePath) files.push_back(it->path());
    if (error) {
        why = "cannot read '" + folder + "': " + error.message();
        return false;
    }
    // Folders are listed in no fixed order; sorting gives the same files the same order in the
    // archive.
    std::sort(files.begin(), files.end());
    std::string name = fs::path(folder).filename().string();
    // A folder given as "content/lamp/" has an empty last part, so the name is taken from
    // "content/lamp" and is "lamp".
    if (name.empty()) name = fs::path(folder).parent_path().filename().string();
    addAsset(name, *tree);
    for (const auto& file : files) {
        auto bytes = readFileBytes(file.string());
        if (!bytes) {
            why = "cannot read '" + file.string() + "'";
            return false;
        }
        // Entry paths are relative to the folder and use "/" on every platform:
        // "lamp/models/a.bin" is stored as "models/a.bin". The asset's name is not in them, so
        // folders added to one writer share their paths.
        addFile(fs::relative(file, root).generic_string(), std::move(*bytes));
    }
    return true;
}

bool ContentBundleWriter::write(const std::string& path, std::string& why) const {
    nlohmann::json header{{"format", ContentBundle::kFormat}, {"version", ContentBundle::kVersion}, {"assets", assets_}};
    // A copy, so that the header can be added without changing the writer.
    std::vector<Entry> all = entries_;
    all.push_back({ContentBundle::kHeader, bytesOf(header.dump()), true});
    // The same rule the reader applies, checked before the archive is opened.
    for (const auto& entry : all)
        if (!ContentBundle::isSafeEntryPath(entry.path)) {
            why = "entry '" + entry.path + "' would leave the bundle";
            return false;
        }
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        why = "cannot be written (" + std::to_string(code) + ")";
        return false;
    }
    for (const auto& entry : all) {
        // The buffers stay where they are until the archive is closed.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        // A later entry replaces an earlier one of the same path, as the reader refuses a path
        // that is there twice.
        zip_int64_t index = source ? zip_file_add(archive, entry.path.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The source belongs to the archive only once it has been added; until then it is
            // freed here.
            if (source) zip_source_free(source);
            why = "entry '" + entry.path + "': " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // The buffers are read and the file is written in this call. When it fails the archive stays
    // open, so it still has to be discarded, after its error text is copied.
    if (zip_close(archive) != 0) {
        why = std::string("cannot be written: ") + zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace engine
