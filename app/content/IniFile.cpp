/*
 * Holds an INI file in memory as entries under full keys such as "group/name". Each entry is
 * shared by a list, which keeps the file's order, and a map, which finds it by key; changes must
 * keep the two in step. The open group is a prefix put before the keys callers pass in. Loading
 * from a file, an asset or plain text ends in the one stream parser, which clears everything
 * first, and saving walks the list. Problems are logged and answered with defaults or false.
 */
#include "app/content/IniFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Resources.h"

namespace {

// For text that is all white space, first reaches the end and last the beginning; the comparison
// turns that into an empty string. The unsigned char matters because isspace is undefined for
// negative values.
std::string trim(const std::string& text) {
    auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    return first < last ? std::string(first, last) : std::string();
}

// A text shorter than the prefix does not match, and an empty prefix matches everything, which is
// how the root group covers all entries.
bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// A 32-bit string hash (FNV-1a); sums of hashes wrap as unsigned numbers.
std::uint32_t stringHash(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

// The whole trimmed text must be the number: "12px" stops early and fails, and "3000000000" fails
// for an int as out of range. A leading plus is skipped because from_chars does not accept one.
template <class Number>
bool parseNumber(const std::string& raw, Number& out) {
    std::string text = trim(raw);
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    if (begin == end) return false;
    auto [stop, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && stop == end;
}

template <class Number>
std::string numberText(Number value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// A read error (a folder by that name, a device gone) is thrown from the stream's buffer:
// it ends the reading here, keeps what came before it and marks the stream bad.
std::string readAll(std::istream& reader) {
    std::string all;
    try {
        for (std::istreambuf_iterator<char> it(reader), end; it != end; ++it) all.push_back(*it);
    } catch (const std::ios_base::failure&) {
        reader.setstate(std::ios::badbit);
    }
    return all;
}

}  // namespace

int IniFile::KeyPair::GetHashCode() const { return static_cast<int>(stringHash(key)); }

std::string IniFile::KeyPair::ToString() const { return "[KeyPair: key=" + key + ", value=" + value + ", comment=" + comment + "]"; }

IniFile::IniFile(engine::Engine& engine) : log_(&engine.log()), persistentDataPath_(engine.dataFolder().persistentDataPath()) {}

IniFile::IniFile(engine::Engine& engine, const std::string& fileName)
    : log_(&engine.log()), persistentDataPath_(engine.dataFolder().persistentDataPath()) {
    Load(fileName);
}

IniFile::IniFile(engine::Engine& engine, const engine::TextAsset& asset)
    : log_(&engine.log()), persistentDataPath_(engine.dataFolder().persistentDataPath()) {
    Load(asset);
}

void IniFile::error(const std::string& text) const {
    if (log_) log_->error(text);
}

void IniFile::warning(const std::string& text) const {
    if (log_) log_->warning(text);
}

// The parser splits a line at its first '=', so a key "a=b" with value "c" would come back as key
// "a" with value "b = c".
bool IniFile::isValidKey(const std::string& key) const {
    if (key.find('=') == std::string::npos) return true;
    error("Invalid key name: " + key);
    return false;
}

// Names are relative to the open group: inside "a/", the entry "a/b/y" is listed as "b/y". At the
// root full keys are returned.
std::vector<std::string> IniFile::keys() const {
    std::vector<std::string> list;
    for (const auto& entry : mKeysList)
        if (startsWith(entry->key, mCurrentGroup)) list.push_back(entry->key.substr(mCurrentGroup.size()));
    return list;
}

std::vector<IniFile::KeyPair> IniFile::values() const {
    std::vector<KeyPair> list;
    for (const auto& entry : mKeysList)
        if (startsWith(entry->key, mCurrentGroup)) list.emplace_back(entry->key.substr(mCurrentGroup.size()), entry->value, entry->comment);
    return list;
}

int IniFile::count() const {
    return static_cast<int>(
        std::count_if(mKeysList.begin(), mKeysList.end(), [&](const auto& e) { return startsWith(e->key, mCurrentGroup); }));
}

// The whole former prefix is stacked, so EndGroup restores it without cutting text: "a" then "b"
// gives "a/b/", and closing once gives "a/".
void IniFile::BeginGroup(const std::string& group) {
    mUsedGroupsList.push_back(mCurrentGroup);
    mCurrentGroup += group + "/";
}

void IniFile::EndGroup() {
    if (mUsedGroupsList.empty()) {
        error("Failed to close group. There is no more openned group");
        return;
    }
    mCurrentGroup = mUsedGroupsList.back();
    mUsedGroupsList.pop_back();
}

// An existing entry is changed in place and keeps its position in the list, but its comment is
// replaced too, even by an empty one. A new entry goes to the end.
void IniFile::SetString(const std::string& key, const std::string& value, const std::string& comment) {
    if (!isValidKey(key)) return;
    std::string fullKey = mCurrentGroup + key;
    if (auto it = mKeysMap.find(fullKey); it != mKeysMap.end()) {
        it->second->value = value;
        it->second->comment = comment;
        return;
    }
    auto entry = std::make_shared<KeyPair>(fullKey, value, comment);
    mKeysMap[fullKey] = entry;
    mKeysList.push_back(entry);
}

void IniFile::SetInt(const std::string& key, int value, const std::string& comment) { SetString(key, numberText(value), comment); }
void IniFile::SetFloat(const std::string& key, float value, const std::string& comment) { SetString(key, numberText(value), comment); }
void IniFile::SetDouble(const std::string& key, double value, const std::string& comment) { SetString(key, numberText(value), comment); }
void IniFile::SetBool(const std::string& key, bool value, const std::string& comment) { SetString(key, value ? "True" : "False", comment); }

// Two upper-case hex digits per byte, high half first: 31 is written as "1F".
void IniFile::SetByteArray(const std::string& key, const std::vector<std::uint8_t>& value, const std::string& comment) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : value) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    SetString(key, text, comment);
}

// The default stands in for an absent key only; a key with an empty value returns the empty text.
std::string IniFile::GetString(const std::string& key, const std::string& defaultValue) const {
    if (!isValidKey(key)) return defaultValue;
    auto it = mKeysMap.find(mCurrentGroup + key);
    return it == mKeysMap.end() ? defaultValue : it->second->value;
}

// Text that is not entirely an int, or does not fit one, gives the default rather than a partial
// number.
int IniFile::GetInt(const std::string& key, int defaultValue) const {
    int value = 0;
    return parseNumber(Get(key), value) ? value : defaultValue;
}

float IniFile::GetFloat(const std::string& key, float defaultValue) const {
    float value = 0;
    return parseNumber(Get(key), value) ? value : defaultValue;
}

double IniFile::GetDouble(const std::string& key, double defaultValue) const {
    double value = 0;
    return parseNumber(Get(key), value) ? value : defaultValue;
}

// Case and surrounding spaces do not matter, so the "True" and "False" of SetBool are understood;
// other words, "1" included, give the default.
bool IniFile::GetBool(const std::string& key, bool defaultValue) const {
    std::string text = trim(Get(key));
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text == "true") return true;
    if (text == "false") return false;
    return defaultValue;
}

std::shared_ptr<std::vector<std::uint8_t>> IniFile::GetByteArray(const std::string& key,
                                                                 std::shared_ptr<std::vector<std::uint8_t>> defaultValue) const {
    std::string text = Get(key);
    // Each byte takes two digits, so an odd length cannot be valid; empty text gives the default
    // as well.
    if (text.empty() || text.size() % 2 != 0) return defaultValue;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // For "1G" from_chars succeeds with 1 but stops after one digit, so the end position is
        // checked too. One bad pair drops the bytes read so far.
        if (ec != std::errc() || end != text.data() + i + 2) return defaultValue;
        bytes->push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

// The list has no index, so this is a linear search by full key.
std::vector<std::shared_ptr<IniFile::KeyPair>>::iterator IniFile::findInList(const std::string& fullKey) {
    return std::find_if(mKeysList.begin(), mKeysList.end(), [&](const auto& e) { return e->key == fullKey; });
}

// Removing a key that is not there counts as success. False means the map had the key and the list
// did not; the map entry is gone even then.
bool IniFile::Remove(const std::string& key) {
    std::string fullKey = mCurrentGroup + key;
    auto inMap = mKeysMap.find(fullKey);
    if (inMap == mKeysMap.end()) return true;
    auto inList = findInList(fullKey);
    bool removedFromList = inList != mKeysList.end();
    if (removedFromList) mKeysList.erase(inList);
    mKeysMap.erase(inMap);
    if (!removedFromList) {
        error("Failed to remove key: " + key);
        return false;
    }
    return true;
}

// The entry keeps its value, comment and place in the list. The new name is put in the open group,
// like the old one.
bool IniFile::RenameKey(const std::string& key, const std::string& newKey) {
    if (key == newKey) return true;
    if (newKey.find('=') != std::string::npos) {
        error("Invalid key name: " + newKey);
        return false;
    }
    std::string fullKey = mCurrentGroup + key;
    auto it = mKeysMap.find(fullKey);
    if (it == mKeysMap.end()) {
        error("Failed to rename key. There is no key with name: " + key);
        return false;
    }
    std::shared_ptr<KeyPair> entry = it->second;
    // Taken out under the old key before the entry's own key changes; the list shares the entry
    // and so sees the new key at once.
    mKeysMap.erase(it);
    entry->key = mCurrentGroup + newKey;
    // Another entry that already had the new name goes; this one keeps its place.
    if (auto other = mKeysMap.find(entry->key); other != mKeysMap.end()) {
        std::shared_ptr<KeyPair> replaced = other->second;
        mKeysMap.erase(other);
        // Compared by pointer, not by key: at this moment both entries carry the same key, and a
        // search by key could remove the renamed one.
        std::erase(mKeysList, replaced);
    }
    mKeysMap[entry->key] = entry;
    return true;
}

// Open groups are forgotten as well, so any group begun before a load is no longer open after it.
void IniFile::Clear() {
    mKeysMap.clear();
    mKeysList.clear();
    mUsedGroupsList.clear();
    mCurrentGroup.clear();
}

// The outcome is told through loadError, which is empty after success. The early returns for no
// data folder, a missing file or an oversized one leave the entries already held untouched, since
// only the stream overload clears them.
void IniFile::Load(const std::string& fileName) {
    loadError_.clear();
    if (persistentDataPath_.empty()) {
        loadError_ = "no data folder to load '" + fileName + "' from";
        error(loadError_);
        return;
    }
    std::string path = persistentDataPath_ + "/" + fileName;
    std::error_code exists;
    // A missing file is noted in loadError but not logged, unlike the other failures.
    if (!std::filesystem::exists(path, exists)) {
        loadError_ = "no file '" + fileName + "'";
        return;
    }
    std::error_code sizeError;
    // The size is checked before reading, because the parser takes the whole file into memory.
    // When no size can be had, the decision is left to the open and read below.
    if (auto size = std::filesystem::file_size(path, sizeError); !sizeError && size > kMaxFileBytes) {
        loadError_ = "'" + fileName + "' has " + std::to_string(size) + " bytes, more than an INI file may have (" +
                     std::to_string(kMaxFileBytes) + "); it is not read";
        error(loadError_);
        return;
    }
    // Reset so that the message below cannot come from an earlier, unrelated failure.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (in) Load(in);
    // A file that cannot be opened, or a read that fails (a folder by that name, a device
    // gone), keeps what was read before it.
    if (!in.is_open() || in.bad()) {
        loadError_ = errno != 0 ? std::strerror(errno) : "the file cannot be read";
        if (log_) log_->info("Impossible to open file: " + fileName + ".txt");
        warning(loadError_);
    }
}

void IniFile::Load(const engine::TextAsset& asset) { Parse(asset.text); }

void IniFile::Parse(const std::string& text) {
    std::istringstream in(text);
    Load(in);
}

// The one parser behind every load. It works on lines ending in CR, LF or both; lines that are
// neither a section, a comment nor a "name = value" pair are skipped.
void IniFile::Load(std::istream& reader) {
    Clear();
    std::string all = readAll(reader);
    // A UTF-8 byte order mark would otherwise stick to the first line, and a "[group]" there would
    // not be recognised.
    if (startsWith(all, "\xEF\xBB\xBF")) all.erase(0, 3);
    std::string pendingComment;
    std::size_t at = 0;
    // at may equal the size, which gives one last empty line after a final line break; the step to
    // size + 1 is what ends the loop.
    while (at <= all.size()) {
        std::size_t end = all.find_first_of("\r\n", at);
        std::string raw = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // CR followed by LF counts as one break: in "a\r\nb" the break is at 1 and the next line
        // starts at 3.
        if (end == std::string::npos) at = all.size() + 1;
        else at = end + (all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n' ? 2 : 1);
        std::string line = trim(raw);
        if (startsWith(line, "[")) {
            // A lone "[" is caught here too, so the substr below has at least two characters to
            // work with. The rejected line leaves the group as it was.
            if (line.back() != ']') {
                error("Trailing ']' character not found in line: " + line);
                continue;
            }
            // A section name replaces the prefix instead of nesting in it: "[a/b]" gives "a/b/"
            // whatever came before, and "[]" returns to the root.
            std::string group = line.substr(1, line.size() - 2);
            mCurrentGroup = group.empty() ? "" : group + "/";
        } else if (startsWith(line, ";") || startsWith(line, "#")) {
            // Held until the next key, across blank lines and section headers; of several comment
            // lines in a row only the last is kept.
            pendingComment = trim(line.substr(1));
        } else if (auto equals = line.find('='); equals != std::string::npos && equals >= 1) {
            std::string name = trim(line.substr(0, equals));
            std::string value = trim(line.substr(equals + 1));
            // One pair of quotes goes after trimming, so the spaces inside it survive. The length
            // test keeps a single quote character from counting as both ends.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            Set(name, value, pendingComment);
            pendingComment.clear();
        }
    }
    // The prefix served the parsing only; callers start at the root after a load.
    mCurrentGroup.clear();
}

// Writes in list order and starts a section whenever the group differs from the entry before, so a
// group whose entries are scattered gets several headers. Root entries after a section come under
// "[]", which the parser reads as the root.
void IniFile::Save(std::ostream& writer, const char* lineBreak) const {
    std::string previousGroup;
    bool first = true;
    for (const auto& entry : mKeysList) {
        // The last slash divides group from name: "a/b/x" is written as x under [a/b].
        auto slash = entry->key.rfind('/');
        std::string group = slash == std::string::npos ? "" : entry->key.substr(0, slash);
        std::string name = slash == std::string::npos ? entry->key : entry->key.substr(slash + 1);
        if (group != previousGroup) {
            if (!first) writer << lineBreak;
            writer << "[" << group << "]" << lineBreak << lineBreak;
            previousGroup = group;
        }
        if (!entry->comment.empty()) writer << "; " << entry->comment << lineBreak;
        const std::string& v = entry->value;
        // The parser trims values, so one with a space or tab at either end needs quotes to come
        // back unchanged.
        bool padded = !v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t');
        if (padded) writer << name << " = \"" << v << "\"" << lineBreak;
        else writer << name << " = " << v << lineBreak;
        first = false;
    }
}

void IniFile::Save(const std::string& fileName) const {
    if (persistentDataPath_.empty()) {
        error("no data folder to save '" + fileName + "' in");
        return;
    }
    // ".txt" is added here but not in Load, which takes its name as given: what is saved as "a" is
    // loaded as "a.txt".
    std::string path = persistentDataPath_ + "/" + fileName + ".txt";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) Save(out, "\n");
    if (!out) {
        if (log_) log_->info("Impossible to save file: " + fileName + ".txt");
        warning(std::strerror(errno));
    }
}

std::string IniFile::ToString() const {
    std::ostringstream out;
    Save(out, "\n");
    return out.str();
}

// Order in the file and open groups do not count. With equal sizes and unique keys, looking up one
// side's keys in the other is enough.
bool IniFile::Equals(const IniFile& other) const {
    if (this == &other) return true;
    if (mKeysMap.size() != other.mKeysMap.size()) return false;
    for (const auto& [key, entry] : mKeysMap) {
        auto it = other.mKeysMap.find(key);
        if (it == other.mKeysMap.end() || !entry->Equals(*it->second)) return false;
    }
    return true;
}

// A sum does not depend on order, which fits Equals. Only keys enter it, so files differing just
// in values share a hash; the unsigned type lets it wrap.
int IniFile::GetHashCode() const {
    std::uint32_t sum = 0;
    for (const auto& entry : mKeysList) sum += static_cast<std::uint32_t>(entry->GetHashCode());
    return static_cast<int>(sum);
}
