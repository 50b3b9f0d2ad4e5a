/*
 * Names the folders a book slot uses under the data path and moves packs between them. A pack is
 * swapped in by two renames: the old folder goes to the trash path, then the new one takes its
 * place, and only then is the trash deleted. If that is cut short, settleTrash weighs what is on
 * disk against the state stored in DataManager and either deletes the leftover or puts it back.
 * Paths are examined with symlink_status, so a link counts as itself and not as its target.
 */
#include "app/content/BookFolder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PrefsStore.h"

namespace BookFolder {

std::string twoDigits(int slot) {
    char text[16];
    // Slots count from 0 and folder numbers from 1: slot 0 gives "01", slot 9 gives "10".
    std::snprintf(text, sizeof text, "%02d", slot + 1);
    return text;
}

std::string rootPath(int slot) { return "/Data/" + twoDigits(slot); }

std::string fullPath(engine::Engine& engine, int slot) { return engine.dataFolder().persistentDataPath() + rootPath(slot); }

std::string stagingRootPath(int slot) { return "/Data/.staging-" + twoDigits(slot); }

std::string stagingPath(engine::Engine& engine, int slot) { return engine.dataFolder().persistentDataPath() + stagingRootPath(slot); }

std::string fetchingRootPath(int slot) { return "/Data/.fetching-" + twoDigits(slot); }

std::string fetchingPath(engine::Engine& engine, int slot) { return engine.dataFolder().persistentDataPath() + fetchingRootPath(slot); }

std::string trashPath(engine::Engine& engine, int slot) {
    return engine.dataFolder().persistentDataPath() + "/Data/.trash-" + twoDigits(slot);
}

// Empties the book's path by a rename, so an interruption does not leave a half-deleted pack
// there.
bool moveToTrash(engine::Engine& engine, int slot, std::string& why) {
    namespace fs = std::filesystem;
    std::string book = fullPath(engine, slot), trash = trashPath(engine, slot);
    std::error_code error;
    // Older trash has to go first, since a rename cannot replace a folder that still has entries.
    // The error is not examined here; whatever stays behind makes the rename fail.
    fs::remove_all(trash, error);
    // Having nothing to move counts as success, which lets replace install a slot's first pack.
    if (!fs::exists(fs::symlink_status(book, error))) return true;
    fs::rename(book, trash, error);
    if (error) why = "cannot move " + book + " aside: " + error.message();
    return !error;
}

namespace {
namespace fs = std::filesystem;

bool isFolder(const std::string& path) {
    std::error_code error;
    // The status is the link's own, so a link to a folder answers false.
    return fs::is_directory(fs::symlink_status(path, error));
}

bool isThere(const std::string& path) {
    std::error_code error;
    // A link whose target is gone still counts as there.
    return fs::exists(fs::symlink_status(path, error));
}

// The book folder moved aside goes back into its place; false, with the reason, when it cannot.
bool putBack(engine::Engine& engine, int slot, std::string& why) {
    std::string book = fullPath(engine, slot), trash = trashPath(engine, slot);
    // Without a trashed folder, or with a book already in place, there is nothing to restore, and
    // that is success.
    if (!isFolder(trash) || isThere(book)) return true;
    std::error_code error;
    fs::rename(trash, book, error);
    // Appended, so that the reason replace has already written stays in front.
    if (error) why += "; the old pack cannot be put back: " + error.message();
    return !error;
}
}  // namespace

namespace {
// False, with the reason, when the path is a link that cannot be removed.
bool removeIfLink(engine::Engine& engine, const std::string& path, std::string& why) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return true;
    fs::remove(path, error);
    if (error) {
        why = "cannot remove the link " + path + ": " + error.message();
        return false;
    }
    engine.log().warning(path + " was a link; it is removed, what it points to left alone");
    return true;
}
}  // namespace

// Clears links at the slot's four folder paths first, then links lying directly in the staging
// folder. It stops at the first link that cannot be removed.
bool removeLinks(engine::Engine& engine, int slot, std::string& why) {
    const std::string folders[] = {fullPath(engine, slot), stagingPath(engine, slot), trashPath(engine, slot), fetchingPath(engine, slot)};
    for (const auto& folder : folders)
        if (!removeIfLink(engine, folder, why)) return false;
    std::string staging = stagingPath(engine, slot);
    if (!isFolder(staging)) return true;
    // Collected before removal, because it is unspecified whether a directory_iterator notices
    // changes made to the folder during the walk.
    std::vector<std::string> links;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(staging, error))
        if (entry.is_symlink(error)) links.push_back(entry.path().string());
    for (const auto& link : links)
        if (!removeIfLink(engine, link, why)) return false;
    return true;
}

// The pack folder must be on the same file system as the data path, since a rename does not copy
// across.
bool replace(engine::Engine& engine, int slot, const std::string& packFolder, std::string& why) {
    if (!moveToTrash(engine, slot, why)) return false;
    std::error_code error;
    fs::rename(packFolder, fullPath(engine, slot), error);
    if (error) {
        why = "cannot move " + packFolder + " into place: " + error.message();
        putBack(engine, slot, why);
        return false;
    }
    // The new pack is already in place, so a failure here does not change the result; settleTrash
    // deals with what is left.
    fs::remove_all(trashPath(engine, slot), error);
    return true;
}

void settleTrash(engine::Engine& engine) {
    DataManager* manager = DataManager::current.get();
    for (int slot = 0; slot < DataManager::kBookCount; ++slot) {
        std::string trash = trashPath(engine, slot);
        if (!isThere(trash)) continue;
        auto i = static_cast<std::size_t>(slot);
        // A deletion stores "not downloaded" at version 0 before its folder leaves: that
        // trash only goes. A replacement keeps the old version while it runs.
        bool deleted = manager && manager->bookDownLoadList[i] != 1 && manager->bookVersionList[i] == 0;
        // A book folder in place means the swap had finished, so the trash is surplus. Example:
        // stored state 0, version 3, a trashed folder and no book folder is not a deletion, so the
        // pack is put back and its state becomes 1.
        if (deleted || isThere(fullPath(engine, slot)) || !isFolder(trash)) {
            std::error_code error;
            fs::remove_all(trash, error);
            continue;
        }
        std::string why;
        if (!putBack(engine, slot, why)) {
            engine.log().error("book " + twoDigits(slot) + ": the pack a replacement left aside stays there" + why);
            continue;
        }
        engine.log().warning("book " + twoDigits(slot) + ": the pack a replacement left aside is put back");
        // The restored pack would otherwise stay marked as not downloaded.
        if (manager && manager->bookDownLoadList[i] != 1) {
            manager->bookDownLoadList[i] = 1;
            manager->SaveList_PP("bookDownLoad", manager->bookDownLoadList);
            engine.prefs().save();
        }
    }
}

namespace {

// Removes what is at the path (a folder with all in it) and keeps the first failure's
// reason; true when it is gone.
bool removeEntry(const std::filesystem::path& path, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A link matches neither branch below, so only the link itself is removed and its target is
    // not entered.
    fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status)) return true;
    auto fail = [&](const std::error_code& cause) {
        // Entries go before their folder, so the first reason is the root cause; the folder's own
        // "not empty" failure would otherwise hide it.
        if (why.empty()) why = "'" + path.string() + "': " + cause.message();
        return false;
    };
    bool removed = true;
    if (fs::is_directory(status)) {
        // A read-only folder's entries could not be removed otherwise.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
        // Listed in full first, because the recursion changes the folder being read.
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(path, error)) entries.push_back(entry.path());
        if (error) removed = fail(error);
        // The call stands left of &&, so the remaining entries are still removed after one has
        // failed.
        for (const auto& entry : entries) removed = removeEntry(entry, why) && removed;
    } else if (fs::is_regular_file(status)) {
        // Some platforms refuse to delete a file that is marked read-only.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    }
    fs::remove(path, error);
    if (error) return fail(error);
    return removed;
}

}  // namespace

bool removeTree(const std::string& path, std::string& why) {
    // removeEntry keeps a reason that is already there, so an old one from the caller would hide
    // the new one.
    why.clear();
    return removeEntry(path, why);
}

// Accepts a single path component: "book01.bundle" passes, "a/b" and ".." do not. The limit of 255
// counts bytes, not letters.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    // Unsigned, because bytes of non-ASCII UTF-8 letters could be negative as plain char and would
    // fall below 0x20.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20) return false;
    return true;
}

}  // namespace BookFolder
