/*
 * Asks whether to create a layer or a map and keeps the answer in a variable that outlives the
 * dialog. Only accept() and SetChoice() write it, so cancelling leaves the earlier answer in
 * place.
 */
#include "app/maps/layer_or_map_dialog.h"

#include <QGroupBox>
#include <QRadioButton>

namespace {

int32_t g_layerOrMapChoice = 0;

} // namespace

CLayerOrMapDialog::CLayerOrMapDialog(QWidget* parent)
    : CDialogBase(parent, "Layer or Map", 145, 65)
{
    auto* group = new QGroupBox(QStringLiteral("Create new"), this);
    Place(group, 0, 6, 3, 75, 49);
    m_layer = new QRadioButton(QStringLiteral("Layer"), this);
    Place(m_layer, kIdLayer, 26, 18, 33, 10);
    m_map = new QRadioButton(QStringLiteral("Map"), this);
    Place(m_map, kIdMap, 26, 32, 30, 10);
    AddOkCancel(88, 7, 88, 24);
    (g_layerOrMapChoice == 1 ? m_map : m_layer)->setChecked(true);
}

int32_t CLayerOrMapDialog::Choice()
{
    return g_layerOrMapChoice;
}

void CLayerOrMapDialog::SetChoice(int32_t choice)
{
    g_layerOrMapChoice = choice;
}

void CLayerOrMapDialog::accept()
{
    // Stands only if neither button is checked; the dialog then opens on Layer again.
    g_layerOrMapChoice = 2;
    if (m_layer->isChecked()) {
        g_layerOrMapChoice = 0;
    } else if (m_map->isChecked()) {
        g_layerOrMapChoice = 1;
    }
    CDialogBase::accept();
}
