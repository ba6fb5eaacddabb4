#include "tools/headless_workspace.h"

#include "foundation/message_service.h"
#include "history/workspace_history.h"
#include "spriteeditor/sprite_bank.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string Trimmed(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

} // namespace

CHeadlessWorkspace::CHeadlessWorkspace() : m_display(2, nullptr, false), m_document(&m_page)
{
    GetWorkspaceHistory().SetModifiedFlag(m_document.ModifiedFlag());
    m_ready = m_display.attach(&m_window);
    if (!m_ready) GetMessageService().ShowText(Trimmed(m_display.getMessage()).c_str());
}

CHeadlessWorkspace::~CHeadlessWorkspace()
{
    GetWorkspaceHistory().Reset();
    m_page.ResetMapEditor();
    GetSpriteBank().Reset();
}

CHeadlessWorkspace::Loaded CHeadlessWorkspace::Open(const char* path)
{
    if (!m_ready) return Loaded::Nothing;
    // A file that cannot be read at all is refused by the document, which says why.
    if (!m_document.OnOpenDocument(path)) return Loaded::Nothing;
    // A section that failed leaves the document untitled; its readers said what failed.
    if (m_document.GetWorkspacePath()) return Loaded::Whole;
    GetMessageService().ShowText((std::string("ERROR : The workspace did not load completely : ") + path).c_str());
    return Loaded::Partly;
}

bool CHeadlessWorkspace::OpenToChange(const char* path)
{
    if (!m_ready) return false;
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) return true;
    return Open(path) == Loaded::Whole;
}
