#pragma once

// Registers the editor's images (toolbar buttons, program icon). The resource file is linked from
// a static library, so nothing would pull it in without this call; calling it again does no harm.
void InitAppResources();
