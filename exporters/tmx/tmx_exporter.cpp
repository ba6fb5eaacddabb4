#include "tmx_exporter.h"

#include "file_names.h"
#include "map_contents.h"
#include "staged_files.h"
#include "tile_set_catalog.h"
#include "tmx_document.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace {

struct TargetName
{
    std::string folder; // with its trailing '/', or empty for the current folder
    std::string file;   // the chosen file's name
    std::string stem;   // file without ".tmx"
};

TargetName SplitTarget(const std::string& path)
{
    TargetName name;
    const size_t slash = path.find_last_of('/');
    name.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name.file = path.substr(name.folder.size());
    name.stem = name.file;
    const std::string extension = ".tmx";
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
    const int32_t mapCount = host.GetMapCount();
    if (mapCount <= 0) return Fail("the workspace has no maps to export");
    // Every file is named, and every target checked, before anything is written.
    const std::string prefix = CFileNames::Prefix(target.stem);
    CFileNames names;
    names.Reserve(target.file);
    CTileSetCatalog tileSets;
    tileSets.Read(host, prefix, names);
    std::vector<CMapContents> maps(static_cast<size_t>(mapCount));
    std::vector<std::string> mapFiles;
    for (int32_t index = 0; index < mapCount; ++index) {
        if (!maps[size_t(index)].Read(host, index)) return false;
        mapFiles.push_back(index == 0 ? target.file : names.Claim(prefix, maps[size_t(index)].Name(), "tmx"));
    }
    if (!CheckAll(target.folder, tileSets, mapFiles)) return false;
    CStagedFiles files;
    if (!tileSets.Stage(target.folder, files)) return false;
    for (size_t i = 0; i < maps.size(); ++i)
        if (!StageMap(maps[i], target.folder + mapFiles[i], tileSets, files)) return false;
    if (!files.Commit()) return false;
    // The user chose to replace the chosen file; the others are said, one line each.
    for (const std::string& replaced : files.Replaced())
        if (replaced != path) std::fprintf(stderr, "Tiled map exporter: replaced %s\n", replaced.c_str());
    return true;
}

bool CTmxExporter::CheckAll(const std::string& folder, const CTileSetCatalog& tileSets,
                            const std::vector<std::string>& mapFiles)
{
    for (const std::string& file : mapFiles)
        if (!CStagedFiles::Check(folder + file)) return false;
    for (const CTileSetCatalog::TileSet& tileSet : tileSets.TileSets())
        if (!CStagedFiles::Check(folder + tileSet.imageFile)) return false;
    return true;
}

bool CTmxExporter::StageMap(const CMapContents& map, const std::string& target, const CTileSetCatalog& tileSets,
                            CStagedFiles& files)
{
    CTmxDocument document(map.WidthInBlocks(), map.HeightInBlocks(), tileSets);
    for (const CMapContents::Entry& entry : map.Entries())
        if (!document.AddLayer(entry))
            return Fail("map " + map.Name() + " is too large for a TMX file: " + std::to_string(map.WidthInBlocks()) +
                        " x " + std::to_string(map.HeightInBlocks()) + " blocks in each of its layers");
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
