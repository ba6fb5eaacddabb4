#include "mapeditor/add_map_layer_command.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page.h"

#include <memory>
#include <new>

CAddMapLayerCommand::CAddMapLayerCommand(CMapPage* page, std::string layerName, int32_t width, int32_t height,
                                         int32_t undoable)
    : CMapEditCommand(page, "MapEditor : Add map layer", undoable), m_layerName(std::move(layerName)),
      m_width(width), m_height(height)
{
}

int32_t CAddMapLayerCommand::Execute()
{
    std::unique_ptr<CMapLayer> layer(new (std::nothrow) CMapLayer());
    if (!layer) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (FindMapLayerIndex(m_layerName.c_str()) != -1) {
        GetMessageService().ShowString(IDS_LAYER_EXISTS);
        return 0;
    }
    if (!layer->SetName(m_layerName.c_str()) || !layer->Resize(m_width, m_height, 0)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The layer is not registered yet, so the panes hear -1 here and the selection below.
    NotifySizeChange(m_layerName);
    if (!AddMapLayer(layer.get(), true)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return 0;
    }
    layer.release();
    // Snapshots left under this name belong to a layer that is gone (this one before its add was
    // undone, or another): their strokes may still be redone, but this layer starts anew.
    ParkLayerSnapshotHistory(m_layerName);
    if (Page()) {
        Page()->AddLayerItem(m_layerName.c_str());
        Page()->SelectLayer(GetMapLayerCount() - 1);
    }
    return 1;
}

int32_t CAddMapLayerCommand::Undo()
{
    CMapLayer* layer = GetMapLayer(FindMapLayerIndex(m_layerName.c_str()));
    if (!layer || !RemoveMapLayer(layer)) return 0;
    if (Page()) {
        if (!Page()->RemoveLayerItem(m_layerName.c_str())) return 0;
        Page()->SelectLayer(GetMapLayerCount() - 1);
    }
    return 1;
}
