/*
 * Runs an export in a fixed order: split the path, read tile sets and maps into a Plan, check the
 * targets, stage the files, commit them. Targets shares the first two steps and stops there, so it
 * lists the names an export of the same workspace would use. Rendering works from the Plan alone,
 * and the staged files belong to a local object that cleans up when a step before Commit fails.
 */
#include "tmx_exporter.h"

#include "file_names.h"
#include "staged_files.h"
#include "tmx_document.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

struct TargetName
{
    std::string folder; // with its trailing '/', or empty for the current folder
    std::string file;   // the chosen file's name
    std::string stem;   // file without ".tmx"
};

// out/world.tmx gives folder out/, file world.tmx and stem world. Folder and file joined again are
// the path unchanged.
TargetName SplitTarget(const std::string& path)
{
    TargetName name;
    const size_t slash = path.find_last_of('/');
    name.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name.file = path.substr(name.folder.size());
    name.stem = name.file;
    const std::string extension = ".tmx";
    // The name must be longer than the extension, so a file called just .tmx keeps a stem that
    // isn't empty. The comparison is case-sensitive: world.TMX keeps its ending.
    if (name.stem.size() > extension.size() && name.stem.compare(name.stem.size() - extension.size(), extension.size(), extension) == 0)
        name.stem.erase(name.stem.size() - extension.size());
    return name;
}

} // namespace

bool CTmxExporter::Export(const char* path, QmPlugin::CQMHost* host)
{
    if (!path || !*path || !host) return false;
    // Nothing may leave the plugin through the editor's frames: a failure is a false result.
    try {
        // Turning path into a std::string can throw too, so it happens inside the try.
        return ExportAll(path, *host);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tiled map exporter: %s\n", e.what());
        return false;
    }
}

bool CTmxExporter::ExportAll(const std::string& path, QmPlugin::CQMHost& host)
{
    const TargetName target = SplitTarget(path);
    if (target.file.empty()) return Fail(path + " names a folder, not a file");
    // Asked here because Read succeeds with no maps, and the export would then write the pictures
    // alone.
    if (host.GetMapCount() <= 0) return Fail("the workspace has no maps to export");
    Plan plan;
    if (!Read(host, target.file, CFileNames::Prefix(target.stem), plan) || !CheckAll(target.folder, plan)) return false;
    CStagedFiles files;
    if (!StageAll(target.folder, plan, files) || !files.Commit()) return false;
    // The user chose to replace the chosen file; the others are said, one line each.
    for (const std::string& replaced : files.Replaced())
        if (replaced != path) std::fprintf(stderr, "Tiled map exporter: replaced %s\n", replaced.c_str());
    return true;
}

// Lets exceptions through, unlike Export; GetExportTargets catches them. The list is appended to,
// and only after Read has succeeded, so a false result leaves it untouched.
bool CTmxExporter::Targets(const char* path, QmPlugin::CQMHost& host, std::vector<std::string>* files)
{
    const TargetName target = SplitTarget(path ? path : "");
    Plan plan;
    if (target.file.empty() || !Read(host, target.file, CFileNames::Prefix(target.stem), plan)) return false;
    for (const std::string& file : plan.mapFiles) files->push_back(target.folder + file);
    for (const CTileSetCatalog::TileSet& tileSet : plan.tileSets.TileSets()) files->push_back(target.folder + tileSet.imageFile);
    return true;
}

// Reads the tile sets and maps and names their files: the first map's is the chosen file.
bool CTmxExporter::Read(QmPlugin::CQMHost& host, const std::string& chosenFile, const std::string& prefix, Plan& plan)
{
    CFileNames names;
    // Reserved before the first claim, so that no picture or later map is given the chosen file's
    // name.
    names.Reserve(chosenFile);
    plan.tileSets.Read(host, prefix, names);
    const int32_t mapCount = host.GetMapCount();
    // A negative count would turn into a huge size_t, so it is raised to 0 first. Sizing the
    // vector once lets each map be read in place.
    plan.maps.resize(static_cast<size_t>(std::max(mapCount, 0)));
    for (int32_t index = 0; index < mapCount; ++index) {
        CMapContents& map = plan.maps[size_t(index)];
        // One unreadable map ends the export, whereas an unreadable tile set is only left out.
        if (!map.Read(host, index)) return false;
        plan.mapFiles.push_back(index == 0 ? chosenFile : names.Claim(prefix, map.Name(), "tmx"));
    }
    return true;
}

// Checks every target before anything is written: the chosen file first.
bool CTmxExporter::CheckAll(const std::string& folder, const Plan& plan)
{
    for (const std::string& file : plan.mapFiles)
        if (!CStagedFiles::Check(folder + file)) return false;
    for (const CTileSetCatalog::TileSet& tileSet : plan.tileSets.TileSets())
        if (!CStagedFiles::Check(folder + tileSet.imageFile)) return false;
    return true;
}

bool CTmxExporter::StageAll(const std::string& folder, const Plan& plan, CStagedFiles& files)
{
    // The pictures are staged once for the whole export, since every map's document refers to the
    // same ones.
    if (!plan.tileSets.Stage(folder, files)) return false;
    // One index serves both lists: Read adds a file name for each map in the same order.
    for (size_t i = 0; i < plan.maps.size(); ++i)
        if (!StageMap(plan.maps[i], folder + plan.mapFiles[i], plan.tileSets, files)) return false;
    return true;
}

bool CTmxExporter::StageMap(const CMapContents& map, const std::string& target, const CTileSetCatalog& tileSets,
                            CStagedFiles& files)
{
    // The size comes from all entries before the first layer is added, because each layer is
    // written at the map's full size.
    CTmxDocument document(map.WidthInBlocks(), map.HeightInBlocks(), tileSets);
    // The limit is 2^26 cells over all layers of a map: at 4096 x 4096 blocks, 2^24 cells a layer,
    // four layers fit and a fifth is refused.
    for (const CMapContents::Entry& entry : map.Entries())
        if (!document.AddLayer(entry))
            return Fail("map " + map.Name() + " is too large for a TMX file: " + std::to_string(map.WidthInBlocks()) +
                        " x " + std::to_string(map.HeightInBlocks()) + " blocks in each of its layers");
    // The count is complete only after the last AddLayer. Such cells bring a warning, not a
    // failure.
    if (document.UnshownCells() > 0)
        std::fprintf(stderr,
                     "Tiled map exporter: warning: map %s: %lld cells left empty (block off the 8-pixel grid or "
                     "outside its tile set)\n",
                     map.Name().c_str(), static_cast<long long>(document.UnshownCells()));
    return files.Stage(target, document.Text());
}

bool CTmxExporter::Fail(const std::string& why)
{
    std::fprintf(stderr, "Tiled map exporter: %s\n", why.c_str());
    return false;
}
