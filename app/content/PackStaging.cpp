#include "app/content/PackStaging.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFields.h"
#include "engine/core/JsonParse.h"

namespace fs = std::filesystem;

void PackStaging::open(int version, const std::string& keep) {
    files_.clear();
    version_ = version;
    std::error_code error;
    fs::create_directories(folder_, error);
    // The record is outside input like any file of the data folder: read by its fields'
    // types, and a record that does not hold together is as good as none.
    std::ifstream in(pathOf(kStateFile), std::ios::binary);
    std::string unread;  // a record that is not JSON is as none: the staging starts afresh
    nlohmann::json state = engine::parseJson(std::string(std::istreambuf_iterator<char>(in), {}), unread).value_or(nlohmann::json());
    int ver = -1;
    engine::JsonFields fields(state, "the staging record");
    bool same = fields.integer("ver", ver).ok() && ver == version && state.contains("files") && state["files"].is_object();
    if (same)
        for (const auto& [name, entry] : state["files"].items()) {
            File file;
            if (engine::JsonFields(entry, "a staged file").text("validator", file.validator).flag("complete", file.complete).ok())
                files_[name] = file;
        }
    if (same) return;
    // Of another version, or of nothing known: nothing of it can be resumed.
    for (const auto& entry : fs::directory_iterator(folder_, error))
        if (entry.path().filename() != keep) fs::remove_all(entry.path(), error);
}

std::uint64_t PackStaging::bytesOf(const std::string& name) const {
    std::error_code error;
    auto size = fs::file_size(pathOf(name), error);
    return error ? 0 : size;
}

void PackStaging::forget(const std::string& name) {
    files_.erase(name);
    std::error_code error;
    fs::remove(pathOf(name), error);
}

bool PackStaging::save() const {
    nlohmann::json files = nlohmann::json::object();
    for (const auto& [name, file] : files_) files[name] = {{"validator", file.validator}, {"complete", file.complete}};
    // Written beside and moved over, so that a process killed while it writes leaves the
    // state before or after, never half of it.
    std::string temporary = pathOf(kStateFileBeingWritten);
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << nlohmann::json{{"ver", version_}, {"files", files}}.dump();
        if (!out.flush()) return false;
    }
    std::error_code error;
    fs::rename(temporary, pathOf(kStateFile), error);
    return !error;
}

void PackStaging::discard() {
    files_.clear();
    std::error_code error;
    fs::remove_all(folder_, error);
}

void PackStaging::tidy() {
    std::error_code error;
    bool useful = false;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        std::string name = entry.path().filename().string();
        if (name == kStateFile) continue;
        auto known = files_.find(name);
        if (known != files_.end() && (known->second.complete || !known->second.validator.empty())) {
            useful = true;
            continue;
        }
        if (known != files_.end()) files_.erase(known);
        fs::remove_all(entry.path(), error);
    }
    if (!useful) return discard();
    save();
}
