#pragma once
#include "plugin_interface.h"

#include <string>

// Encodes a tile set's picture as an 8-bit paletted PNG: the same palette indices, the palette as
// 256 colours. Indices past the tile set's palette are shown black, as the editor draws them.
// False when the picture's geometry is unusable or zlib fails; throws std::bad_alloc.
bool EncodeTileSetPng(const QmPlugin::CQMTileSetInfo& tileSet, std::string* png);
