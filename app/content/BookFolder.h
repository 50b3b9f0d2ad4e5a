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
// A name that stays inside the folder it is written to: not empty, no separator, not "."
// or "..", no control characters.
bool isPlainFileName(const std::string& name);

}  // namespace BookFolder
