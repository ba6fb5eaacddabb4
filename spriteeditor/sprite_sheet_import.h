#pragma once
#include <string>
#include <vector>

class CSpriteBank;

// Imports sprite sheets into bank in the given order, with the wait cursor shown. The first sheet
// that fails shows one message, "ERROR : Can't import sprites : <path>" with the reason on the next
// line (a picture that cannot be decoded or is not 8-bit), and the sheets after it are not
// imported. The page's sprite and frame strips are told to update (through the bank's owner) in
// every case, so that what came in before a failure shows at once. True when every sheet was
// imported.
bool ImportSpriteSheetFiles(CSpriteBank& bank, const std::vector<std::string>& paths);

// File > "Import sprites sheets...": asks for picture files with the file dialog service and imports
// them into GetSpriteBank(). False when the dialog was cancelled or an import failed.
bool RunImportSpriteSheetsCommand();
