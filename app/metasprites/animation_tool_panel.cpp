/*
 * Builds a two-column grid of tool buttons and turns clicks on them into calls on the animation
 * view. The tools share an exclusive button group, whose checked id is the current tool; the other
 * buttons stay outside it. The three switches mirror view state: a click writes it to the view,
 * and UpdateSwitches reads it back. Buttons are looked up by control id in one map, filled while
 * the constructor runs.
 */
#include "app/metasprites/animation_tool_panel.h"

#include "app/metasprites/meta_sprite_animation_view.h"

#include <QButtonGroup>
#include <QIcon>
#include <QToolButton>

CAnimationToolPanel::CAnimationToolPanel(CMetaSpriteAnimationView* view) : QWidget(view), m_view(view)
{
    setObjectName(QStringLiteral("AnimationToolPanel"));
    setProperty("templateId", kTemplateId);
    m_tools = new QButtonGroup(this);
    m_tools->setExclusive(true);
    struct Control
    {
        int32_t id;
        const char* image;
        const char* tip;
        bool checkable;
        int column, row;
    };
    // Columns and rows are grid cells, and the unused rows 4 and 7 leave gaps between tools, zoom
    // buttons and switches.
    static const Control kControls[] = {
        {kIdSelect, "select.xpm", "Select hotspots", true, 0, 0},
        {kIdPan, "pan.xpm", "Pan", true, 1, 0},
        {kIdMoveFree, "move.xpm", "Move hotspots", true, 0, 1},
        {kIdAddHotSpot, "add_hotspot.xpm", "Add hotspot", true, 1, 1},
        {kIdMoveHorizontal, "move_horizontal.xpm", "Move hotspots horizontally", true, 0, 2},
        {kIdMoveVertical, "move_vertical.xpm", "Move hotspots vertically", true, 1, 2},
        {kIdSetAnchor, "set_anchor.xpm", "Set anchor hotspot", true, 0, 3},
        {kIdZoomIn, "zoom_in.xpm", "Zoom in", false, 0, 5},
        {kIdZoomOut, "zoom_out.xpm", "Zoom out", false, 1, 5},
        {kIdResetView, "reset_view.xpm", "Reset view", false, 0, 6},
        {kIdGrid, "grid.xpm", "Grid", true, 0, 8},
        {kIdAnchorMode, "anchor_mode.xpm", "Anchor mode", true, 1, 8},
        {kIdCheckerboard, "checkerboard.xpm", "Checkerboard", true, 0, 9},
    };
    for (const Control& c : kControls) {
        QAbstractButton* button = AddButton(c.id, c.image, c.tip, c.checkable, c.column, c.row);
        // The three switches are checkable too, but in the exclusive group checking one would
        // uncheck the current tool.
        const bool tool = c.checkable && c.id != kIdGrid && c.id != kIdAnchorMode && c.id != kIdCheckerboard;
        if (tool) m_tools->addButton(button, c.id);
    }
    m_buttons[kIdSelect]->setChecked(true);
    // Has to follow the loop, since it dereferences the switches' entries in the button map.
    UpdateSwitches();
    // Ten rows, 0 to 9: with 24-pixel buttons the last row starts at 4 + 9 * 26 = 238 and ends at
    // 262, inside the height of 264.
    resize(kWidth, 4 + 10 * (kButtonSize + 2));
}

QAbstractButton* CAnimationToolPanel::AddButton(int32_t id, const char* image, const char* tip, bool checkable,
                                                 int column, int row)
{
    auto* button = new QToolButton(this);
    button->setProperty("controlId", id);
    button->setIcon(QIcon(QStringLiteral(":/quillmere/") + QString::fromLatin1(image)));
    button->setToolTip(QString::fromLatin1(tip));
    button->setCheckable(checkable);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    // A cell is the button size plus a gap of 2, after a margin of 4: column 1, row 5 lands at x
    // 30, y 134.
    button->setGeometry(4 + column * (kButtonSize + 2), 4 + row * (kButtonSize + 2), kButtonSize, kButtonSize);
    // Qt emits clicked for user clicks but not for setChecked, so CheckTool and UpdateSwitches do
    // not come back through OnClicked.
    connect(button, &QToolButton::clicked, this, [this, id] { OnClicked(id); });
    m_buttons[id] = button;
    return button;
}

QAbstractButton* CAnimationToolPanel::Button(int32_t id) const
{
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

int32_t CAnimationToolPanel::GetTool() const
{
    // QButtonGroup gives -1 when nothing is checked.
    const int id = m_tools->checkedId();
    return id < 0 ? 0 : id;
}

void CAnimationToolPanel::CheckTool(int32_t id)
{
    // The group knows the tools alone, so the id of a switch or a zoom button finds nothing and
    // changes nothing.
    if (QAbstractButton* button = m_tools->button(id)) button->setChecked(true);
}

void CAnimationToolPanel::UpdateSwitches()
{
    if (!m_view) return;
    m_buttons[kIdGrid]->setChecked(m_view->IsGridOn());
    m_buttons[kIdAnchorMode]->setChecked(m_view->IsAnchorMode());
    m_buttons[kIdCheckerboard]->setChecked(m_view->IsCheckerboardOn());
}

// A checkable button has already toggled when clicked arrives, so isChecked gives the state the
// user wants.
void CAnimationToolPanel::OnClicked(int32_t id)
{
    if (m_view) {
        switch (id) {
        case kIdZoomIn: m_view->SetZoom(m_view->GetZoom() + 1); break;
        case kIdZoomOut: m_view->SetZoom(m_view->GetZoom() - 1); break;
        case kIdResetView:
            m_view->SetDisplayOffset(0, 0);
            m_view->SetZoom(1);
            break;
        case kIdGrid: m_view->SetGridOn(m_buttons[kIdGrid]->isChecked()); break;
        case kIdAnchorMode: m_view->SetAnchorMode(m_buttons[kIdAnchorMode]->isChecked()); break;
        case kIdCheckerboard: m_view->SetCheckerboardOn(m_buttons[kIdCheckerboard]->isChecked()); break;
        default: break; // a tool: the group checked it
        }
        // Keys go to the view, not to the panel.
        m_view->setFocus(Qt::OtherFocusReason);
    }
}
