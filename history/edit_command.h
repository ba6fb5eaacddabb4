#pragma once
#include <cstdint>
#include <string>

// Base of every undoable change to a map or an animation. A command keeps the names of the
// elements it works on, never pointers to them, and finds them again at each Execute and Undo.
// Results are nonzero on success.
class CEditCommand
{
public:
    CEditCommand(int32_t undoable, std::string name) : m_undoable(undoable), m_name(std::move(name)) {}
    virtual ~CEditCommand() = default;
    CEditCommand(const CEditCommand&) = delete;
    CEditCommand& operator=(const CEditCommand&) = delete;

    virtual int32_t Execute() = 0;
    virtual int32_t Undo() = 0;
    // Performs the change again; by default the same as Execute.
    virtual int32_t Redo() { return Execute(); }
    // Frees the copy of model data a command keeps for its undo; nothing by default.
    virtual void ReleaseUndoData() {}
    // The history is about to delete this command for good while the commands around it stay:
    // done, it was the oldest command and the history is full; undone, it was in a redo branch that
    // a new command replaces. Undo data that only this command could reach, kept outside it, can go
    // now. Nothing by default (what a command owns goes with it anyway). Not called by Reset or
    // RemoveAll, which let every command go.
    virtual void Dropped(bool done) { (void)done; }
    virtual int32_t CanUndo() const { return m_undoable; }
    // Display name, e.g. "MapEditor : Insert new line in layer"; may be empty.
    virtual std::string GetName() const { return m_name; }

private:
    int32_t m_undoable;
    std::string m_name;
};
