#pragma once
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

// A TMX file as the tests read it back: the attributes the exporter writes, the cells as global ids.
struct TmxFile
{
    struct TileSet
    {
        uint32_t firstId = 0;
        int tileWidth = 0, tileHeight = 0, tileCount = 0, columns = 0;
        std::string imageSource, transparent;
        int imageWidth = 0, imageHeight = 0;
    };
    struct Layer
    {
        std::string name;
        int width = 0, height = 0, offsetX = 0, offsetY = 0;
        bool visible = true;
        std::string encoding;
        std::vector<uint32_t> cells; // line by line
    };

    std::string orientation;
    int width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    std::vector<TileSet> tileSets;
    std::vector<Layer> layers;

    // False when path is not a TMX file of this form.
    bool Read(const std::string& path);

    // How far layers reach left of and above the map (0 when none does): Tiled's renderer widens
    // its picture by that much, hidden layers included, and draws the map inside it.
    int LeftMargin() const;
    int TopMargin() const;
};

// The map drawn by Tiled's own renderer, tmxrasterizer, at scale 1: a null image when it fails.
QImage RenderWithTiled(const std::string& tmxPath, const std::string& pngPath);
// True when tmxrasterizer can be found.
bool HasTiledRenderer();
