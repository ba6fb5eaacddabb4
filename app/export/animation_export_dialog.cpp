/*
 * Offers the two choices of an animation export as check boxes and reports their state; nothing is
 * stored outside the boxes.
 */
#include "app/export/animation_export_dialog.h"

#include <QCheckBox>

CAnimationExportDialog::CAnimationExportDialog(QWidget* parent, bool hasCurrent, bool currentOnly)
    : CDialogBase(parent, "Export animations", 200, 62)
{
    m_currentOnly = new QCheckBox(QStringLiteral("Only the current animation"), this);
    Place(m_currentOnly, kIdCurrentOnly, 7, 7, 186, 12);
    m_currentOnly->setEnabled(hasCurrent);
    m_currentOnly->setChecked(hasCurrent && currentOnly);
    m_gif = new QCheckBox(QStringLiteral("Also write a GIF preview of each animation"), this);
    Place(m_gif, kIdGif, 7, 22, 186, 12);
    AddOkCancel(43, 42, 107, 42);
}

// True guarantees the caller a current animation, since the box is enabled only when there was one
// at construction.
bool CAnimationExportDialog::CurrentOnly() const { return m_currentOnly->isEnabled() && m_currentOnly->isChecked(); }

bool CAnimationExportDialog::Gif() const { return m_gif->isChecked(); }
