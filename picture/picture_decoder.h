#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CPictureBitmap;

// Recognises a picture file by its content and decodes it into a CPictureBitmap. Holds no state
// that survives a decode. Every failure is a thrown CTextException.
class CPictureDecoder
{
public:
    enum Format { kUnknown, kBmp, kTga, kTiff, kGif, kPict, kJpeg, kPng, kEps, kPcx, kPgm, kWmf, kEmf };

    // Told how far a decode has come, from 0 to 100.
    class IProgress
    {
    public:
        virtual ~IProgress() = default;
        virtual void onProgress(int percent) = 0;
    };

    CPictureDecoder();
    ~CPictureDecoder();

    // Maps the file read-only and decodes it. With wantedBitsPerPixel 0 the bitmap gets 8 bits with
    // a palette when the file has 8 bits per pixel or fewer, otherwise 32; 32 always gives 32 bits;
    // 8 is accepted for files of 8 bits or fewer. Every palette entry has alpha 255. The bitmap's
    // contents are replaced only when the decode succeeds. Returns the format recognised.
    // Opening failures: code 3 (a directory of the path does not exist), 5 (access denied or the
    // file cannot be mapped), 4 (any other reason, a missing file among them).
    Format decodeFile(const std::string& path, CPictureBitmap& bitmap, int wantedBitsPerPixel = 0,
                      IProgress* progress = nullptr) const;

    // The same on bytes already in memory; `fileName` only serves to recognise metafiles.
    Format decodeMemory(const uint8_t* data, size_t size, const std::string& fileName, CPictureBitmap& bitmap,
                        int wantedBitsPerPixel = 0, IProgress* progress = nullptr) const;

    // The format that decodeMemory would choose: metafile names (".WMF", ".EMF" in the upper-cased
    // file name) first, then the first bytes of the file.
    static Format Recognize(const uint8_t* data, size_t size, const std::string& fileName);

    // "BMP", "TGA", "TIFF", "GIF", "PICT", "JPEG", "PNG", "EPS", "PCX", "PGM", "WMF", "EMF" ("" for kUnknown).
    static const char* FormatName(Format format);
};
