/*
 * Offers three radio buttons for the frames an edit should reach and translates between them and
 * the service's choice values. The remembered choice lives beside the dialog, which neither reads
 * nor writes it by itself: a caller passes it in and stores the result.
 */
#include "app/metasprites/frames_selection_dialog.h"

#include <QGroupBox>
#include <QRadioButton>

namespace {

int32_t g_rememberedChoice = CFramesSelectionService::kAllFrames;

} // namespace

CFramesSelectionDialog::CFramesSelectionDialog(QWidget* parent, int32_t choice)
    : CDialogBase(parent, "Frames selection", 186, 66)
{
    auto* group = new QGroupBox(QStringLiteral("Choose target frames"), this);
    // The radio buttons are children of the dialog, not of the group box. As siblings they exclude
    // one another.
    Place(group, 0, 7, 7, 110, 52);
    m_next = new QRadioButton(QStringLiteral("All next frames"), this);
    Place(m_next, kIdAllNextFrames, 14, 18, 90, 10);
    m_previous = new QRadioButton(QStringLiteral("All previous frames"), this);
    Place(m_previous, kIdAllPreviousFrames, 14, 30, 90, 10);
    m_all = new QRadioButton(QStringLiteral("All frames"), this);
    Place(m_all, kIdAllFrames, 14, 42, 90, 10);
    AddOkCancel(129, 7, 129, 24);
    // A choice that matches none of the three leaves all buttons unchecked, and GetChoice then
    // returns kNoneChecked until the user picks one.
    if (choice == CFramesSelectionService::kAllFrames) m_all->setChecked(true);
    if (choice == CFramesSelectionService::kAllNextFrames) m_next->setChecked(true);
    if (choice == CFramesSelectionService::kAllPreviousFrames) m_previous->setChecked(true);
}

int32_t CFramesSelectionDialog::GetChoice() const
{
    if (m_all->isChecked()) return CFramesSelectionService::kAllFrames;
    if (m_next->isChecked()) return CFramesSelectionService::kAllNextFrames;
    if (m_previous->isChecked()) return CFramesSelectionService::kAllPreviousFrames;
    return CFramesSelectionService::kNoneChecked;
}

int32_t CFramesSelectionDialog::RememberedChoice()
{
    return g_rememberedChoice;
}

void CFramesSelectionDialog::RememberChoice(int32_t choice)
{
    g_rememberedChoice = choice;
}
