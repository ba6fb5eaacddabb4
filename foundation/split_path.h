#pragma once
#include "foundation/string_buf.h"

// Splits path into its directory (with its trailing separator, or empty), its file name without
// extension and its extension (after the last dot of the name, without the dot). The separator is
// the last '/' or, only when the path has no '/', the last '\'. False for a null path or when memory
// runs out.
bool SplitPath(const char* path, CStringBuf& directory, CStringBuf& name, CStringBuf& extension);
