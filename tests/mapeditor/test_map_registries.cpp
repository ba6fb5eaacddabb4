/*
 * Exercises the global registries of layers, maps, tile sets and brushes through their free
 * functions: adding, lookup, removal and naming. The tests hand over heap objects with an
 * ownership flag, then read back indices, pointers and the global selections such as g_activeLayer
 * and g_currentMap. Registries and selections are shared state, so each test counts on finding
 * them empty, and steps within a test build on what earlier steps left behind.
 */
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/mapeditor/map_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using RegistryTest = MapModelTest;

// A layer that counts its destruction.
class CountedLayer : public CMapLayer
{
public:
    // The counter is borrowed and must outlive the layer, because the destructor writes through
    // it.
    explicit CountedLayer(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedLayer() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// The caller owns the returned layer until it is added to the registry with true.
CMapLayer* NamedLayer(const char* name)
{
    CMapLayer* layer = new CMapLayer();
    layer->SetName(name);
    return layer;
}

CTileMap* NamedMap(const char* name)
{
    CTileMap* map = new CTileMap();
    map->SetName(name);
    return map;
}

TEST_F(RegistryTest, LayersAreFoundByExactNameFromTheLastToTheFirst)
{
    ASSERT_TRUE(AddMapLayer(NamedLayer("L"), true));
    ASSERT_TRUE(AddMapLayer(NamedLayer("M"), true));
    ASSERT_TRUE(AddMapLayer(NamedLayer("L"), true));
    // Position 0 inserts at the front and shifts the rest, giving First, L, M, L. The search runs
    // from the end, so "L" is found at 3 and not at 1.
    ASSERT_TRUE(AddMapLayer(NamedLayer("First"), true, 0));
    EXPECT_EQ(4, GetMapLayerCount());
    struct Case
    {
        const char* name;
        int32_t index;
    } cases[] = {{"L", 3}, {"M", 2}, {"First", 0}, {"l", -1}, {"", -1}, {nullptr, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.index, FindMapLayerIndex(c.name)) << (c.name ? c.name : "(null)");
        // A failed search gives -1, for which GetMapLayer returns null, so the two lookups must
        // agree on misses too.
        EXPECT_EQ(GetMapLayer(c.index), FindMapLayer(c.name));
    }
    EXPECT_EQ(nullptr, GetMapLayer(4));
    EXPECT_EQ(nullptr, GetMapLayer(-1));
}

TEST_F(RegistryTest, RemovingALayerDestroysItWhenOwnedAndDropsItsSelection)
{
    int destroyed = 0;
    CountedLayer* owned = new CountedLayer(&destroyed);
    // Lives on the stack, so the registry must not delete it. It is declared after the counter and
    // therefore destroyed before it.
    CountedLayer borrowed(&destroyed);
    CountedLayer* other = new CountedLayer(&destroyed);
    ASSERT_TRUE(AddMapLayer(owned, true));
    ASSERT_TRUE(AddMapLayer(&borrowed, false));
    ASSERT_TRUE(AddMapLayer(other, true));

    g_activeLayer = other;
    EXPECT_TRUE(RemoveMapLayer(owned));
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(other, g_activeLayer); // another layer's removal keeps the selection
    g_activeLayer = &borrowed;
    EXPECT_TRUE(RemoveMapLayer(&borrowed));
    // Still 1: a layer added with false is unregistered but not destroyed, though its selection is
    // dropped all the same.
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(nullptr, g_activeLayer);
    EXPECT_FALSE(RemoveMapLayer(&borrowed));
    EXPECT_FALSE(RemoveMapLayer(nullptr));

    g_activeLayer = other;
    RemoveAllMapLayers();
    // One from the earlier removal of owned, one from other; borrowed had already left the
    // registry.
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(0, GetMapLayerCount());
    EXPECT_EQ(nullptr, g_activeLayer);
}

TEST_F(RegistryTest, MapsAreFoundAndRemovedLikeLayers)
{
    CTileMap* first = NamedMap("Map");
    CTileMap* second = NamedMap("Map");
    ASSERT_TRUE(AddTileMap(first, true));
    ASSERT_TRUE(AddTileMap(second, true));
    EXPECT_EQ(1, FindTileMapIndex("Map"));
    EXPECT_EQ(second, FindTileMap("Map"));
    EXPECT_EQ(-1, FindTileMapIndex("map"));
    EXPECT_EQ(nullptr, GetTileMap(2));

    g_currentMap = second;
    EXPECT_TRUE(RemoveTileMap(second));
    EXPECT_EQ(nullptr, g_currentMap);
    // With the later "Map" gone, the search falls back to the earlier one of the same name.
    EXPECT_EQ(0, FindTileMapIndex("Map"));
    g_currentMap = first;
    RemoveAllTileMaps();
    EXPECT_EQ(0, GetTileMapCount());
    EXPECT_EQ(nullptr, g_currentMap);
}

TEST_F(RegistryTest, UniqueNamesTakeTheFirstFreeNumber)
{
    const std::string longBase(300, 'x');
    struct Case
    {
        // Names put into both registries before asking. A gap is filled first: with Layer and
        // Layer2 taken, the answer is Layer1. The base is cut to 255 characters before the number
        // is added, so the last result has 256.
        std::vector<std::string> existing;
        std::string base, expected;
    } cases[] = {
        {{}, "Layer", "Layer"},
        {{"Layer"}, "Layer", "Layer1"},
        {{"Layer", "Layer1"}, "Layer", "Layer2"},
        {{"Layer1"}, "Layer", "Layer"},
        {{"Layer", "Layer2"}, "Layer", "Layer1"},
        {{"layer"}, "Layer", "Layer"},
        {{}, longBase, std::string(255, 'x')},
        {{std::string(255, 'x')}, longBase, std::string(255, 'x') + "1"},
    };
    for (const Case& c : cases) {
        // Rows must not see each other's names, so both registries start empty each time.
        RemoveAllMapLayers();
        RemoveAllTileMaps();
        for (const std::string& name : c.existing) {
            AddMapLayer(NamedLayer(name.c_str()), true);
            AddTileMap(NamedMap(name.c_str()), true);
        }
        EXPECT_EQ(c.expected, MakeUniqueLayerName(c.base.c_str())) << c.base.substr(0, 8);
        EXPECT_EQ(c.expected, MakeUniqueMapName(c.base.c_str())) << c.base.substr(0, 8);
    }
    RemoveAllTileMaps();
    AddTileMap(NamedMap("Map"), true);
    AddTileMap(NamedMap("Map1"), true);
    EXPECT_EQ("Map2", MakeUniqueMapName("Map"));
    EXPECT_EQ("Layer", MakeUniqueLayerName("Layer")); // maps and layers have separate names
}

TEST_F(RegistryTest, TileSetsKeepTheirIndexAndAreOnlyRemovedAllAtOnce)
{
    CTileSet* first = new CTileSet();
    CTileSet* second = new CTileSet();
    CTileSet* third = new CTileSet();
    ASSERT_TRUE(AddTileSet(first, true));
    ASSERT_TRUE(AddTileSet(second, true));
    // Inserting at 0 moves the others up: third, first, second.
    ASSERT_TRUE(AddTileSet(third, true, 0));
    EXPECT_EQ(3, GetTileSetCount());
    EXPECT_EQ(third, GetTileSet(0));
    EXPECT_EQ(first, GetTileSet(1));
    EXPECT_EQ(nullptr, GetTileSet(3));
    EXPECT_EQ(nullptr, GetTileSet(-1));
    EXPECT_EQ(-1, FindTileSetIndex("anything"));
    EXPECT_EQ(-1, first->GetWatchId());
    // An unset name may give a null text, which EXPECT_STREQ would not take as equal to "".
    EXPECT_STREQ("", first->GetName().Text() ? first->GetName().Text() : "");

    g_currentTileSet = second;
    RemoveAllTileSets();
    EXPECT_EQ(0, GetTileSetCount());
    EXPECT_EQ(nullptr, g_currentTileSet);
}

TEST_F(RegistryTest, SelectBrushPicksASlotOrEmptiesTheCurrentBrush)
{
    // The rows run in order and depend on it: slots 6 and -2 are out of range and leave brush 5
    // current from the row before.
    struct Case
    {
        int32_t slot;
        CMapBrush* current;
    } cases[] = {{0, &g_brushes[0]}, {5, &g_brushes[5]}, {6, &g_brushes[5]}, {-2, &g_brushes[5]}, {2, &g_brushes[2]}};
    for (const Case& c : cases) {
        SelectBrush(c.slot);
        EXPECT_EQ(c.current, g_currentBrush) << c.slot;
    }
    // Brush 2 is still current from the last row, so it is the one that -1 empties, while brush 0
    // keeps its content.
    FillLayer(g_brushes[2], {"AB"});
    FillLayer(g_brushes[0], {"CD"});
    SelectBrush(-1);
    EXPECT_EQ(nullptr, g_currentBrush);
    EXPECT_EQ("", Labels(g_brushes[2])); // the brush that stops being current is emptied
    EXPECT_EQ("CD", Labels(g_brushes[0]));
    // Deselecting again with no current brush must be harmless.
    SelectBrush(-1);
    EXPECT_EQ(nullptr, g_currentBrush);
}

} // namespace
