#include "mapeditor/map_field_entry.h"

CMapFieldEntry::CMapFieldEntry() { layerName.Assign(kNoLayerName); }
