#pragma once
#include <string>

// Turns a plugin's file-dialog filter ("Tiled maps (*.tmx)|*.tmx|All Files (*.*)|*.*||": description
// and pattern pairs, each part ended by "|") into Qt's form ("Tiled maps (*.tmx);;All Files (*)").
// Each entry shows its description with the patterns in brackets unless the description already
// names them; "*.*" means every file here, so it becomes "*". Empty pairs are skipped; an empty or
// malformed filter gives "All Files (*)".
std::string ConvertPluginFilter(const char* filter);
