#include "app/layers_view_placeholder.h"

#include "app/map_notice_event.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The caption sits in a box of opaque black this far from the pane's top-left corner.
constexpr int kCaptionInset = 1;

const CTileMap* SelectedMap()
{
    return g_currentElementKind == kMapElementMap ? g_currentMap : nullptr;
}

const CMapLayer* SelectedLayer()
{
    return g_currentElementKind == kMapElementLayer ? g_activeLayer : nullptr;
}

} // namespace

CLayersViewPlaceholder::CLayersViewPlaceholder(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted: black, the content, the caption.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString CLayersViewPlaceholder::Caption() const
{
    if (const CTileMap* map = SelectedMap()) return QStringLiteral("Map : ") + QString::fromLatin1(map->GetName());
    if (const CMapLayer* layer = SelectedLayer())
        return QStringLiteral("Layer : ") + QString::fromLatin1(layer->GetName());
    return QString::fromLatin1(kNothingCaption);
}

void CLayersViewPlaceholder::ChooseContent()
{
    if (const CTileMap* map = SelectedMap()) {
        m_renderer.ShowMap(map);
    } else if (const CMapLayer* layer = SelectedLayer()) {
        m_renderer.ShowLayer(layer->GetName());
    } else {
        m_renderer.ShowNothing();
    }
}

QImage CLayersViewPlaceholder::RenderContent(int width, int height)
{
    ChooseContent();
    // Only the part of the content that fits is drawn, however large the map.
    const unsigned w = unsigned(std::min<uint64_t>(uint64_t(std::max(width, 0)), m_renderer.GetWidth(1.0f)));
    const unsigned h = unsigned(std::min<uint64_t>(uint64_t(std::max(height, 0)), m_renderer.GetHeight(1.0f)));
    if (w == 0 || h == 0 || !CMapRenderer::PrepareBlackTarget(m_buffer, w, h)) return QImage();
    m_renderer.Draw(m_buffer, 1.0f);

    const auto* bits = static_cast<const uchar*>(m_buffer.drawBegin());
    if (!bits) return QImage();
    // The buffer is red-green-blue from the high byte down, or the reverse when the display could
    // only give that.
    QImage image = QImage(bits, int(w), int(h), qsizetype(m_buffer.getPitch()), QImage::Format_RGB32).copy();
    m_buffer.drawEnd();
    if (m_buffer.redToPixel(0xFF) != 0x00FF0000u) image = std::move(image).rgbSwapped();
    return image;
}

bool CLayersViewPlaceholder::event(QEvent* event)
{
    // Whatever the page reports may change what is shown or its caption.
    if (CMapNoticeEvent::MessageOf(event)) {
        update();
        return true;
    }
    return QWidget::event(event);
}

void CLayersViewPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage content = RenderContent(width(), height());
    if (!content.isNull()) painter.drawImage(0, 0, content);

    const QFontMetrics metrics(font());
    const QString caption =
        metrics.elidedText(Caption(), Qt::ElideRight, std::max(0, width() - 2 * kCaptionInset));
    const QRect box(kCaptionInset, kCaptionInset, metrics.horizontalAdvance(caption), metrics.height());
    painter.fillRect(box, Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, caption);
}
