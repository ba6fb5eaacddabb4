#pragma once

// Shows the busy cursor for the lifetime of a scope. Models use it around long work (cache rebuilds,
// loading and saving); the editor installs hooks that set and restore Qt's override cursor, while
// tests and qmtool leave the default hooks, which do nothing.
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    using Hook = void (*)();
    // Installs the two hooks (null for none). Nested scopes call them once per scope, as Qt's
    // override-cursor stack expects.
    static void SetHooks(Hook begin, Hook end);
    // How many scopes are open now (tests check that work showed, and put back, the cursor).
    static int Depth();
};
