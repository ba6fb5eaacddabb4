#pragma once
#include "foundation/string_buf.h"

// Directory of the running executable with its trailing '/', or the relative directory "./" when
// the executable's path cannot be read.
CStringBuf GetAppDirectory();
