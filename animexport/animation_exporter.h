#pragma once
#include <string>
#include <vector>

class CAnimationExportPlan;
class CAtlasPacker;
class CExportFileNames;
class CSpriteBank;
class CStagedExportFiles;

// Exports a sprite bank's animations for game engines: the atlas OUT.png of every distinct frame
// they show (further pages OUT-2.png, ... each with its JSON), the JSON the user chose (see
// CSpriteSheetJson), and with gif a preview OUT-NAME.gif of each animation (see CGifPreview).
// Every file is written or none: the files are staged beside their targets and put in place
// together, replacing earlier ones only when all of them were written. The editor's File >
// "Export animations..." and `qmtool animations` run this.
class CAnimationExporter
{
public:
    struct Options
    {
        std::string jsonPath;  // OUT.json
        std::string animation; // stored name of the one animation to export; empty: all of them
        bool gif = false;
    };

    // False when nothing was written; the reason was shown through the message service as
    // "ERROR : Can't export animations : <reason>".
    bool Export(const CSpriteBank& bank, const Options& options);

    // False, after the message Export gives, when bank holds no animation: nothing to ask about.
    static bool CheckBank(const CSpriteBank& bank);

    // The paths written by the last export, the JSON first.
    const std::vector<std::string>& Written() const { return m_written; }
    // Animations of the last export that got no GIF because they show no frame.
    const std::vector<std::string>& WithoutPreview() const { return m_withoutPreview; }

private:
    static bool Say(const std::string& why);
    bool Fail(const std::string& why);
    // Each stages its files and names them in Written(); false after Fail.
    bool Stage(CStagedExportFiles& staged, const std::string& path, const std::string& bytes);
    bool StagePages(const CAnimationExportPlan& plan, const CAtlasPacker& packer, CExportFileNames& names,
                    CStagedExportFiles& staged);
    bool StageGifs(const CAnimationExportPlan& plan, CExportFileNames& names, CStagedExportFiles& staged);

    std::vector<std::string> m_written;
    std::vector<std::string> m_withoutPreview;
};
