#pragma once
#include "foundation/string_buf.h"

// The objects every part of the editor reaches without being handed them. main() makes one before
// the application object, and the display after it; they are created in this order and destroyed
// in the reverse order:
//   1. the edit history (capacity 100), 2. the fallback sprite bank, 3. the file watch list,
//   4. the application directory, 5. the plugin directory, (6. the application, 7. the display).
class CProcessObjects
{
public:
    CProcessObjects();
    ~CProcessObjects();
    CProcessObjects(const CProcessObjects&) = delete;
    CProcessObjects& operator=(const CProcessObjects&) = delete;

    // Start-up: the executable's directory, and its "Plugins/" folder.
    void SetDirectories(const CStringBuf& applicationDirectory);

    const CStringBuf& ApplicationDirectory() const { return m_applicationDirectory; }
    const CStringBuf& PluginDirectory() const { return m_pluginDirectory; }

private:
    // Makes the history, the fallback sprite bank and the watch list (they are made on first use),
    // before the members below and thus destroyed after them.
    static bool MakeSharedObjects();

    bool m_sharedObjectsMade = MakeSharedObjects();
    CStringBuf m_applicationDirectory{"./"};
    CStringBuf m_pluginDirectory{"./"};
};

// The application and plugin directories of the running editor; "./" while there is none.
const CStringBuf& GetApplicationDirectory();
const CStringBuf& GetPluginDirectory();
