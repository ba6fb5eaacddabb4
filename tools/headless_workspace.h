#pragma once
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "mapeditor/map_page_logic.h"
#include "workspace/quillmere_doc.h"

// The editor's workspace without a window, for qmtool: a 32-bit display on an offscreen host window
// (pictures load and layers render in the editor's own format), the headless Maps page, the sprite
// bank GetSpriteBank() gives (bound to no page) and the document over them, with the edit history marking that document modified as in the editor.
// Messages go to stderr and every question and dialog is answered No or Cancel (the process
// defaults), so nothing ever waits for a person.
class CHeadlessWorkspace
{
public:
    CHeadlessWorkspace();
    // Empties the map editor, the sprite bank and the history before the display goes.
    ~CHeadlessWorkspace();
    CHeadlessWorkspace(const CHeadlessWorkspace&) = delete;
    CHeadlessWorkspace& operator=(const CHeadlessWorkspace&) = delete;

    // False (with a message) when the display could not be set up.
    bool IsReady() const { return m_ready; }
    enum class Loaded { Nothing, Partly, Whole };
    // Opens path through the document. Whole when the whole workspace loaded. Otherwise the readers
    // or the document have said why, and a closing line names the file: Partly when the file was
    // read and the editor holds what loaded before the failure, Nothing when it could not be read.
    Loaded Open(const char* path);
    // Opens the workspace at path to change it, or keeps the new, empty one when no file is there.
    // False (having said why) when the display is missing or the file did not load completely:
    // saving what did not load would drop the rest.
    bool OpenToChange(const char* path);

    CQuillmereDoc& Document() { return m_document; }
    CMapPageLogic& Page() { return m_page; }

private:
    sdm_cOffscreenHostWindow m_window;
    sdm_cDisplayDx m_display;
    CMapPageLogic m_page;
    CQuillmereDoc m_document;
    bool m_ready = false;
};
