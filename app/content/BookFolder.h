#pragma once

#include <string>

#include "engine/core/Forward.h"

// Where a book's content pack lives on the device: persistent data folder + "/Data/" + the
// two-digit book number, its info file "AssetBundleInfo.txt" and one file per bundle.
namespace BookFolder {

constexpr const char* kInfoFile = "AssetBundleInfo.txt";

// "01" to "10" for book slots 0 to 9.
std::string twoDigits(int slot);
// "/Data/" + two digits: the book folder relative to the persistent data folder.
std::string rootPath(int slot);
std::string fullPath(engine::Engine& engine, int slot);
// Beside the book folder: where a pack is gathered before it replaces the book's files,
// relative to the persistent data folder and in full.
std::string stagingRootPath(int slot);
std::string stagingPath(engine::Engine& engine, int slot);
// Beside the book folder: where the single-folder downloader fetches each file before it
// moves it in, relative to the persistent data folder and in full.
std::string fetchingRootPath(int slot);
std::string fetchingPath(engine::Engine& engine, int slot);
// Beside the book folder: where the book's files go when they are replaced or deleted, for
// the moment it takes to remove them, so that the book folder itself changes in one step.
std::string trashPath(engine::Engine& engine, int slot);
// Puts a whole pack's folder in the book folder's place: the old folder (if any) moves to
// the trash and goes, the pack's folder is renamed into its place. When that second step
// fails the old folder goes back; a process killed between the two leaves the old pack in
// the trash, which settleTrash puts back. Never a mix of the two packs. False, with the
// reason, when a step fails.
[[nodiscard]] bool replace(engine::Engine& engine, int slot, const std::string& packFolder, std::string& why);
// Moves the book folder (if any) to the trash in one step; false, with the reason, when it
// cannot be moved.
[[nodiscard]] bool moveToTrash(engine::Engine& engine, int slot, std::string& why);
// What a killed process left in the trash of every book: a book folder that a replacement
// moved aside goes back where the book folder is missing, and the book counts as
// downloaded again (unless it was being deleted, which the store says first: not
// downloaded, version 0); anything else is removed.
void settleTrash(engine::Engine& engine);
// A link standing where the book folder, its staging, trash or fetching folder goes, or in
// the staging among the pack's files, is removed, what it points to left alone: nothing of a
// pack is ever written through one. False, with the reason, when a link cannot be removed.
[[nodiscard]] bool removeLinks(engine::Engine& engine, int slot, std::string& why);
// Removes the folder and everything in it, read-only files too; a link is removed itself,
// never followed. True when nothing stays (or nothing was there); else false, with what stayed
// first and why, everything else that could go gone.
[[nodiscard]] bool removeTree(const std::string& path, std::string& why);
// A name that stays inside the folder it is written to: not empty, no separator, not "."
// or "..", no control characters.
bool isPlainFileName(const std::string& name);

}  // namespace BookFolder
