#pragma once
#include <string>
#include <vector>

class CSpriteBank;

// Imports sprite sheets into bank in the given order, with the wait cursor shown. The first sheet
// that fails shows "ERROR : Can't import sprites" (after the sheet's own message, if any) and the
// sheets after it are not imported. Only when every sheet was imported are the page's sprite and
// frame strips told to update (through the bank's owner). True when every sheet was imported.
bool ImportSpriteSheetFiles(CSpriteBank& bank, const std::vector<std::string>& paths);

// File > "Import sprites sheets...": asks for picture files with the file dialog service and imports
// them into GetSpriteBank(). False when the dialog was cancelled or an import failed.
bool RunImportSpriteSheetsCommand();
