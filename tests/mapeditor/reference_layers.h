#pragma once
#include "mapeditor/map_cell.h"

#include <cstdint>
#include <string>
#include <vector>

// The layers of a workspace the plainest way, to check the map commands against: each layer a
// name, a size and a vector of cells, every edit written out cell by cell, and an undo stack of
// whole copies of every layer with the edit history's capacity. As in the edit history, a new step
// on a full stack makes the oldest step go first, even when undone steps go too, and when the oldest
// step was the current one (or every step was undone) no step is left to undo. Each edit says
// whether the matching command must succeed; one that does is one step.
class CReferenceLayers
{
public:
    struct Layer
    {
        std::string name;
        int32_t width = 0;
        int32_t height = 0;
        std::vector<CMapCell> cells; // line by line
        bool operator==(const Layer&) const = default;
    };
    struct Paint
    {
        int32_t column;
        int32_t line;
        CMapCell cell;
    };

    explicit CReferenceLayers(int32_t capacity) : m_capacity(capacity) {}

    // The layers to start from, with nothing to undo.
    void Start(std::vector<Layer> layers);
    const std::vector<Layer>& Layers() const { return m_states[m_cursor]; }
    const Layer* Find(const std::string& name) const;

    // A stroke: the cells written in order (those outside the layer left out). Always a step.
    bool Stroke(const std::string& name, const std::vector<Paint>& cells);
    // Clear and cut empty the rectangle (right and bottom exclusive) where it meets the layer.
    bool Clear(const std::string& name, int32_t left, int32_t top, int32_t right, int32_t bottom);
    // An empty column or line before index (at the end when index is negative or past it).
    bool InsertColumn(const std::string& name, int32_t index);
    bool InsertLine(const std::string& name, int32_t index);
    bool DeleteColumn(const std::string& name, int32_t index);
    bool DeleteLine(const std::string& name, int32_t index);
    // The new size around an anchor (0 top left .. 8 bottom right).
    bool Resize(const std::string& name, int32_t width, int32_t height, int32_t anchor);
    bool Rename(const std::string& from, const std::string& to);
    // A new empty layer at the end of the list.
    bool Add(const std::string& name, int32_t width, int32_t height);

    bool CanUndo() const { return m_cursor > 0; }
    bool CanRedo() const { return m_cursor + 1 < m_states.size(); }
    bool Undo();
    bool Redo();

private:
    // Makes next the newest step: the oldest step goes when the stack is full, then the undone
    // ones. True.
    bool Commit(std::vector<Layer> next);

    int32_t m_capacity;
    std::vector<std::vector<Layer>> m_states{1};
    size_t m_cursor = 0;
};
