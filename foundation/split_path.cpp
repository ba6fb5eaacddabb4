/*
 * Works on its own copy of the path, cutting it at the last separator and then at the last dot of
 * the name: "a/b.tar.gz" gives "a/", "b.tar" and "gz".
 */
#include "foundation/split_path.h"

bool SplitPath(const char* path, CStringBuf& directory, CStringBuf& name, CStringBuf& extension)
{
    if (!path) return false;
    CStringBuf whole(path);
    if (!whole.Text()) return false;
    int32_t separator = whole.FindReverse("/", -1, 1);
    if (separator == -1) separator = whole.FindReverse("\\", -1, 1);

    if (separator == -1) {
        if (!directory.Assign("")) return false;
    } else if (!directory.Assign(whole) || !directory.SetLength(separator + 1)) {
        return false;
    }
    // Read from the copy: path may point into one of the output strings.
    if (!name.Assign(whole.Text() + (separator + 1))) return false;

    int32_t dot = name.FindReverse(".", -1, 1);
    if (dot == -1) return extension.Assign("");
    // The extension is copied first, because shortening the name cuts it off.
    return extension.Assign(name.Text() + dot + 1) && name.SetLength(dot);
}
