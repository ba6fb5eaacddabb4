#pragma once
#include "display/picture.h"
#include "foundation/string_buf.h"

#include <cstdint>

class sdm_cPcxFile;

// Reads a picture file (only PCX) into a picture record and can tidy its palette. On failure
// getErrorText() tells why: "Invalid parameter", "Can't open file", "Unknown file format",
// kTooLargeText for a picture beyond the library's limits (sdm_cPicture::kMaxSide, kMaxPixels),
// "Can't load as pcx file" for every other refusal of the PCX reader, "Not enough memory" or
// "Pcx format not handled".
class sdm_cPictureLoader
{
public:
    static const char* const kTooLargeText;

    sdm_cPictureLoader();
    // Frees only the error text: the record's arrays belong to whoever takes them over.
    ~sdm_cPictureLoader() = default;

    // key: red in bits 16-23, green 8-15, blue 0-7, replacing palette entry 0; or null.
    bool load(const char* path, bool sortPalette, bool mergePalette, const std::uint32_t* key);
    // Steps after reading: the record from a decoded PCX file, then merge and sort.
    bool fromPcx(const sdm_cPcxFile& pcx, bool sortPalette, bool mergePalette, const std::uint32_t* key);

    const char* getErrorText() const { return m_errorText.Text(); }
    // The loaded record; the caller takes over (or frees) its arrays.
    sdm_cPicture& getPicture() { return m_picture; }

    // Palette tidying on 8-bit records, exposed for the tests and tools.
    static void mergePalette(sdm_cPicture& picture);
    static void sortPalette(sdm_cPicture& picture);

private:
    bool fail(const char* text);

    sdm_cPicture m_picture;
    CStringBuf m_errorText;
};
