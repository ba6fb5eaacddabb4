#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Imports tile pictures file by file, in the order given, with the wait cursor shown: each file
// becomes a new tile set that is loaded and appended to g_tileSets. The first failure shows its
// message and stops the import; files after it are not imported:
//   - a picture whose file name is the one of a tile set loaded from another file (a workspace
//     keeps pictures by file name, so it could not tell them apart): a message naming both paths;
//   - a tile set that cannot be created or registered: "ERROR : Not enough memory";
//   - a picture that does not load (after the tile set's own message): "ERROR : Can't load tiles".
// After each tile set is registered, onImported is called with its index (the Maps page adds the
// tree item and selects it there); when it returns false the import goes on with the next file.
// The result is false when the import stopped on an error or onImported failed for the last file.
bool ImportTileSetFiles(const std::vector<std::string>& paths, const std::function<bool(int32_t index)>& onImported);
