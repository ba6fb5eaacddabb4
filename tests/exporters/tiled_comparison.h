#pragma once
#include <QImage>
#include <string>

// The map of the workspace at workspacePath as qmtool render draws it, opaque; written to png.
QImage EditorRendering(const std::string& workspacePath, const std::string& map, const std::string& png);

// Checks (with gtest's EXPECT) that Tiled's renderer draws the TMX file at tmxPath as qmtool
// render draws map of the workspace at workspacePath: the map's size, the same pixels inside the
// map, nothing drawn beyond it but where a visible layer reaches; and that every layer has the
// map's size, as a fixed-size map's layers must. scratch is a folder for the pictures.
void ExpectTiledDrawsAsTheEditor(const std::string& tmxPath, const std::string& workspacePath, const std::string& map,
                                 const std::string& scratch);
