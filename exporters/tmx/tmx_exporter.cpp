#include "tmx_exporter.h"

#include "file_names.h"
#include "map_contents.h"
#include "staged_files.h"
#include "tile_set_catalog.h"
#include "tmx_document.h"

#include <cstdio>
#include <exception>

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
    if (target.file.empty()) return false;
    CFileNames names;
    names.Reserve(target.file);
    CStagedFiles files;
    CTileSetCatalog tileSets;
    if (!tileSets.Read(host, target.folder, target.stem, names, files)) return false;
    const int32_t mapCount = host.GetMapCount();
    for (int32_t index = 0; index < mapCount; ++index) {
        CMapContents map;
        if (!map.Read(host, index)) return false;
        const std::string file = index == 0 ? target.file : names.Claim(target.stem, map.Name(), "tmx");
        if (!StageMap(map, target.folder + file, tileSets, files)) return false;
    }
    return files.Commit();
}

bool CTmxExporter::StageMap(const CMapContents& map, const std::string& target, const CTileSetCatalog& tileSets,
                            CStagedFiles& files)
{
    CTmxDocument document(map.WidthInBlocks(), map.HeightInBlocks(), tileSets);
    int64_t unshown = 0;
    for (const CMapContents::Entry& entry : map.Entries()) unshown += document.AddLayer(entry);
    if (unshown > 0)
        std::fprintf(stderr,
                     "Tiled map exporter: warning: map %s: %lld cells left empty (block off the 8-pixel grid or "
                     "outside its tile set)\n",
                     map.Name().c_str(), static_cast<long long>(unshown));
    return files.Stage(target, document.Text());
}
