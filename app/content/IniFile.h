#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/storage/Forward.h"

// A small INI dialect: groups of "name = value" lines with optional comment lines. Entries
// keep the order in which they were first set; keys resolve against a current group that
// is opened and closed like a stack. Problems are logged, never thrown: typed reads fall
// back to the caller's default.
class IniFile {
public:
    class KeyPair {
    public:
        KeyPair(std::string keyName, std::string keyValue, std::string keyComment)
            : key(std::move(keyName)), value(std::move(keyValue)), comment(std::move(keyComment)) {}
        std::string key;
        std::string value;
        std::string comment;

        bool Equals(const KeyPair& other) const { return key == other.key && value == other.value && comment == other.comment; }
        int GetHashCode() const;
        std::string ToString() const;
    };

    // Log lines go to the log when one is given.
    explicit IniFile(engine::Log* log = nullptr) : log_(log) {}
    // Empty, with the persistent data folder for loading and saving by file name.
    explicit IniFile(engine::Engine& engine);
    // Loads a file of the persistent data folder (the name relative to it).
    IniFile(engine::Engine& engine, const std::string& fileName);
    // Loads a text built into the app.
    IniFile(engine::Engine& engine, const engine::TextAsset& asset);

    // Files larger than this are refused whole, not read into memory.
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

    // Why the last load by file name read nothing of its file; empty when it read it.
    const std::string& loadError() const { return loadError_; }

    std::vector<std::string> keys() const;
    std::vector<KeyPair> values() const;
    int count() const;
    const std::string& currentGroup() const { return mCurrentGroup; }

    void BeginGroup(const std::string& group);
    void EndGroup();

    void SetString(const std::string& key, const std::string& value, const std::string& comment = "");
    void Set(const std::string& key, const std::string& value, const std::string& comment = "") { SetString(key, value, comment); }
    void Set(const std::string& key, const char* value, const std::string& comment = "") { SetString(key, value, comment); }
    void SetInt(const std::string& key, int value, const std::string& comment = "");
    void Set(const std::string& key, int value, const std::string& comment = "") { SetInt(key, value, comment); }
    void SetFloat(const std::string& key, float value, const std::string& comment = "");
    void Set(const std::string& key, float value, const std::string& comment = "") { SetFloat(key, value, comment); }
    void SetDouble(const std::string& key, double value, const std::string& comment = "");
    void Set(const std::string& key, double value, const std::string& comment = "") { SetDouble(key, value, comment); }
    void SetBool(const std::string& key, bool value, const std::string& comment = "");
    void Set(const std::string& key, bool value, const std::string& comment = "") { SetBool(key, value, comment); }
    void SetByteArray(const std::string& key, const std::vector<std::uint8_t>& value, const std::string& comment = "");
    void Set(const std::string& key, const std::vector<std::uint8_t>& value, const std::string& comment = "") {
        SetByteArray(key, value, comment);
    }

    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    std::string Get(const std::string& key, const std::string& defaultValue = "") const { return GetString(key, defaultValue); }
    std::string Get(const std::string& key, const char* defaultValue) const { return GetString(key, defaultValue); }
    int GetInt(const std::string& key, int defaultValue = 0) const;
    int Get(const std::string& key, int defaultValue) const { return GetInt(key, defaultValue); }
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    float Get(const std::string& key, float defaultValue) const { return GetFloat(key, defaultValue); }
    double GetDouble(const std::string& key, double defaultValue = 0) const;
    double Get(const std::string& key, double defaultValue) const { return GetDouble(key, defaultValue); }
    bool GetBool(const std::string& key, bool defaultValue = false) const;
    bool Get(const std::string& key, bool defaultValue) const { return GetBool(key, defaultValue); }
    // Nothing (no array) when the text is not pairs of hexadecimal digits.
    std::shared_ptr<std::vector<std::uint8_t>> GetByteArray(const std::string& key,
                                                            std::shared_ptr<std::vector<std::uint8_t>> defaultValue = nullptr) const;

    // Of the file's interface; nothing in this build asks it.
    bool ContainsKey(const std::string& key) const { return mKeysMap.count(mCurrentGroup + key) != 0; }
    bool Remove(const std::string& key);
    bool RenameKey(const std::string& key, const std::string& newKey);
    void Clear();

    void Load(const std::string& fileName);
    void Load(const engine::TextAsset& asset);
    void Load(std::istream& reader);
    void Parse(const std::string& text);
    void Save(const std::string& fileName) const;
    void Save(std::ostream& writer, const char* lineBreak = "\n") const;
    std::string ToString() const;

    bool Equals(const IniFile& other) const;
    int GetHashCode() const;

private:
    void error(const std::string& text) const;
    void warning(const std::string& text) const;
    bool isValidKey(const std::string& key) const;
    std::vector<std::shared_ptr<KeyPair>>::iterator findInList(const std::string& fullKey);

    engine::Log* log_ = nullptr;
    std::string persistentDataPath_;
    std::string loadError_;
    std::map<std::string, std::shared_ptr<KeyPair>> mKeysMap;
    std::vector<std::shared_ptr<KeyPair>> mKeysList;
    std::vector<std::string> mUsedGroupsList;
    std::string mCurrentGroup;
};
