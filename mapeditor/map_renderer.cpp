#include "mapeditor/map_renderer.h"

#include "display/pixels_dx.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"

bool CMapRenderer::ShowLayer(const char* name)
{
    m_shown = nullptr;
    if (!name || !FindMapLayer(name)) return false;
    m_ownMap.Reset();
    CMapField* field = m_ownMap.GetField(0);
    if (!field || field->AddEntry(true, 0, 0, name) == -1) return false;
    m_shown = &m_ownMap;
    return true;
}

uint64_t CMapRenderer::GetWidth(float zoom) const
{
    return m_shown ? uint64_t(float(m_shown->GetWidthInBlocks()) * 8.0f * zoom) : 0;
}

uint64_t CMapRenderer::GetHeight(float zoom) const
{
    return m_shown ? uint64_t(float(m_shown->GetHeightInBlocks()) * 8.0f * zoom) : 0;
}

void CMapRenderer::Draw(sdm_cPixels& target, float zoom) const
{
    if (!m_shown) return;
    for (int32_t f = 0; f < m_shown->GetFieldCount(); ++f) {
        const CMapField* field = m_shown->GetField(f);
        for (int32_t e = 0; e < field->GetEntryCount(); ++e) {
            const CMapFieldEntry* entry = field->GetEntry(e);
            CMapLayer* layer = FindMapLayer(entry->GetLayerName());
            if (entry->visible && layer)
                layer->Draw(&target, int32_t(float(entry->x) * zoom), int32_t(float(entry->y) * zoom), 0, 0, zoom);
        }
    }
}

bool CMapRenderer::PrepareBlackTarget(sdm_cPixelsDx& target, unsigned width, unsigned height)
{
    return target.setGeometry(width, height, 32) && target.clear(0.0f, 0.0f, 0.0f);
}
