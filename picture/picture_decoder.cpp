/*
 * Identifies a picture from its name and leading bytes, hands it to the matching reader and
 * delivers the result in the requested depth. decodeFile maps the file and passes the bytes to
 * decodeMemory, which calls Recognize and then one reader. Readers fill a scratch bitmap that is
 * swapped into the caller's at the very end, so an exception on the way leaves the caller's bitmap
 * untouched. The helpers ahead of the class test signatures, and the order in which Recognize
 * calls them decides between formats.
 */
#include "picture/picture_decoder.h"

#include "picture/bmp_reader.h"
#include "picture/gif_reader.h"
#include "picture/jpeg_reader.h"
#include "picture/metafile_reader.h"
#include "picture/pcx_reader.h"
#include "picture/pgm_reader.h"
#include "picture/pict_reader.h"
#include "picture/picture_bitmap.h"
#include "picture/png_reader.h"
#include "picture/text_exception.h"
#include "picture/tga_reader.h"
#include "picture/tiff_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The whole file mapped read-only for the length of one decode.
class CMappedFile
{
public:
    // The destructor does not run when a constructor throws, so each failure path after open
    // closes the descriptor itself.
    explicit CMappedFile(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw OpenFailure(path, errno);
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            // A directory can be opened for reading without an error, so EISDIR is supplied by
            // hand; OpenFailure turns it into access denied.
            const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
            ::close(fd);
            throw OpenFailure(path, error);
        }
        m_size = size_t(info.st_size);
        // mmap rejects a length of zero, so an empty file keeps a null pointer and size 0, which
        // decodeMemory accepts.
        if (m_size > 0) {
            void* map = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map == MAP_FAILED) {
                ::close(fd);
                // A failed mapping is reported as access denied whatever its cause.
                throw CTextException::Decoder(CTextException::kAccessDenied, "Opening " + path + " failed");
            }
            m_data = static_cast<const uint8_t*>(map);
        }
        ::close(fd);
    }
    ~CMappedFile()
    {
        if (m_data) ::munmap(const_cast<uint8_t*>(m_data), m_size);
    }
    // A copy would unmap the same memory twice.
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    static bool DirectoryOfExists(const std::string& path)
    {
        const size_t slash = path.find_last_of('/');
        // "a.bmp" gives ".", "/a.bmp" gives "/", and "pics/a.bmp" gives "pics".
        const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        struct stat info {};
        return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    static CTextException OpenFailure(const std::string& path, int error)
    {
        int code = CTextException::kOpenFailed;
        // ENOENT covers both a missing file and a missing directory, so the directory is looked up
        // separately: a missing file in an existing directory stays kOpenFailed.
        if (error == ENOTDIR || (error == ENOENT && !DirectoryOfExists(path)))
            code = CTextException::kPathNotFound;
        else if (error == EACCES || error == EPERM || error == EISDIR || error == EBUSY || error == ETXTBSY)
            code = CTextException::kAccessDenied;
        return CTextException::Decoder(code, "Opening " + path + " failed");
    }

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

bool StartsWith(const uint8_t* data, size_t size, size_t offset, std::initializer_list<uint8_t> bytes)
{
    // Testing the offset first keeps the unsigned subtraction from wrapping round.
    if (offset > size || size - offset < bytes.size()) return false;
    return std::equal(bytes.begin(), bytes.end(), data + offset);
}

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would overflow
// a signed int. Bytes 78 56 34 12 give 0x12345678. The caller must ensure four readable bytes.
uint32_t ReadLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::string UpperBaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The unsigned char cast is needed because toupper is undefined for negative values, which
    // non-ASCII bytes can be in a plain char.
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool IsTga(const uint8_t* d, size_t size)
{
    // TGA has no signature at the start, so the 18-byte header is judged by whether its colour map
    // type, image type, map entry size and pixel depth all hold permitted values.
    if (size < 18) return false;
    static constexpr uint8_t kTypes[] = {0, 1, 2, 3, 9, 10, 11};
    static constexpr uint8_t kMapEntrySizes[] = {0, 8, 15, 16, 24, 32};
    static constexpr uint8_t kPixelSizes[] = {8, 15, 16, 24, 32};
    auto in = [](uint8_t value, const auto& set) { return std::find(std::begin(set), std::end(set), value) != std::end(set); };
    return d[1] < 2 && in(d[2], kTypes) && in(d[7], kMapEntrySizes) && in(d[16], kPixelSizes);
}

bool IsPict(const uint8_t* d, size_t size)
{
    // The version opcode sits at 522: a 512-byte file header, a 2-byte size and an 8-byte frame
    // come before it.
    if (size <= 540) return false;
    return StartsWith(d, size, 522, {0x00, 0x11, 0x02, 0xFF}) || StartsWith(d, size, 522, {0x00, 0x11, 0x01}) ||
           StartsWith(d, size, 522, {0x11, 0x01, 0x01, 0x00});
}

bool IsEps(const uint8_t* d, size_t size)
{
    if (size < 28) return false;
    const bool magic = StartsWith(d, size, 0, {0xC5, 0xD0, 0xD3, 0xC6}) || StartsWith(d, size, 0, {0xC6, 0xD3, 0xD0, 0xC5});
    // Offset and length of the TIFF preview must both be non-zero, because the preview is the part
    // that gets decoded; otherwise the file is not taken as EPS.
    return magic && ReadLe32(d + 20) != 0 && ReadLe32(d + 24) != 0;
}

bool HasEmfSignature(const uint8_t* d, size_t size) { return StartsWith(d, size, 40, {0x20, 0x45, 0x4D, 0x46}); }

void ReadEpsPreview(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    const uint64_t offset = ReadLe32(data + 20), length = ReadLe32(data + 24);
    // Written without adding offset and length. With size 120, offset 100 and length 50, 50
    // exceeds the remaining 20 and the decode fails as end of file.
    if (offset > size || length > size - offset) throw CTextException::EndOfFile();
    ReadTiff(data + offset, size_t(length), out);
}

} // namespace

CPictureDecoder::CPictureDecoder() = default;
CPictureDecoder::~CPictureDecoder() = default;

CPictureDecoder::Format CPictureDecoder::Recognize(const uint8_t* data, size_t size, const std::string& fileName)
{
    const std::string name = UpperBaseName(fileName);
    // The extension may stand anywhere in the base name, so "a.wmf.bak" counts too. It just
    // selects the metafile family; the signature at byte 40 picks between the two, so an ".emf"
    // name without it yields kWmf.
    if (name.find(".WMF") != std::string::npos || name.find(".EMF") != std::string::npos)
        return HasEmfSignature(data, size) ? kEmf : kWmf;

    const size_t n = std::min<size_t>(size, 512); // only the first 512 bytes decide (PICT excepted)
    if (StartsWith(data, n, 0, {0x42, 0x4D})) return kBmp;
    // TGA's loose test comes after the BMP signature but ahead of the others, so moving it can
    // change which format wins.
    if (IsTga(data, n)) return kTga;
    if (StartsWith(data, n, 0, {0x49, 0x49, 0x2A, 0x00}) || StartsWith(data, n, 0, {0x4D, 0x4D, 0x00, 0x2A})) return kTiff;
    if (StartsWith(data, n, 0, {0x47, 0x49, 0x46, 0x38})) return kGif;
    // Gets the full size, not n: its signature lies beyond byte 512, and the capped length would
    // make it fail every time.
    if (IsPict(data, size)) return kPict;
    if (StartsWith(data, n, 0, {0xFF, 0xD8, 0xFF})) return kJpeg;
    if (StartsWith(data, n, 0, {0x89, 0x50, 0x4E, 0x47})) return kPng;
    if (IsEps(data, n)) return kEps;
    // These tests index the bytes directly, so the length has to be checked first.
    if (n >= 3 && data[0] == 0x0A && data[2] == 0x01) return kPcx;
    if (n >= 2 && data[0] == 0x50 && (data[1] == 0x32 || data[1] == 0x35)) return kPgm;
    return kUnknown;
}

const char* CPictureDecoder::FormatName(Format format)
{
    // With no default label, a compiler can warn when a new format has no case here.
    switch (format) {
    case kBmp: return "BMP";
    case kTga: return "TGA";
    case kTiff: return "TIFF";
    case kGif: return "GIF";
    case kPict: return "PICT";
    case kJpeg: return "JPEG";
    case kPng: return "PNG";
    case kEps: return "EPS";
    case kPcx: return "PCX";
    case kPgm: return "PGM";
    case kWmf: return "WMF";
    case kEmf: return "EMF";
    case kUnknown: break;
    }
    return "";
}

CPictureDecoder::Format CPictureDecoder::decodeFile(const std::string& path, CPictureBitmap& bitmap,
                                                    int wantedBitsPerPixel, IProgress* progress) const
{
    // The mapping lasts until this function returns and is also released if decoding throws.
    CMappedFile file(path);
    return decodeMemory(file.data(), file.size(), path, bitmap, wantedBitsPerPixel, progress);
}

CPictureDecoder::Format CPictureDecoder::decodeMemory(const uint8_t* data, size_t size, const std::string& fileName,
                                                      CPictureBitmap& bitmap, int wantedBitsPerPixel,
                                                      IProgress* progress) const
{
    if (wantedBitsPerPixel != 0 && wantedBitsPerPixel != 8 && wantedBitsPerPixel != 32)
        throw CTextException::Decoder(CTextException::kUnsupported,
                                      "Pictures decode to 8 or 32 bits per pixel, not " + std::to_string(wantedBitsPerPixel) + ".");
    static const uint8_t kEmpty = 0;
    // Null input becomes a valid pointer with size 0, so the readers and signature tests start
    // from a real address. Such input ends as an unknown file type unless its name marks a
    // metafile.
    if (!data) data = &kEmpty, size = 0;

    const Format format = Recognize(data, size, fileName);
    // Progress is reported just twice, 0 here and 100 after success; a failed decode never reaches
    // 100.
    if (progress) progress->onProgress(0);
    CPictureBitmap scratch;
    switch (format) {
    case kBmp: ReadBmp(data, size, scratch); break;
    case kTga: ReadTga(data, size, scratch); break;
    case kTiff: ReadTiff(data, size, scratch); break;
    case kGif: ReadGif(data, size, scratch); break;
    case kPict: ReadPict(data, size, scratch); break;
    case kJpeg: ReadJpeg(data, size, scratch); break;
    case kPng: ReadPng(data, size, scratch); break;
    case kEps: ReadEpsPreview(data, size, scratch); break;
    case kPcx: ReadPcx(data, size, scratch); break;
    case kPgm: ReadPgm(data, size, scratch); break;
    case kWmf: ReadMetafile(data, size, false, scratch); break;
    case kEmf: ReadMetafile(data, size, true, scratch); break;
    case kUnknown: throw CTextException::Decoder(CTextException::kUnknownFileType, "Unknown file type.");
    }

    // duplicate() cannot convert a bitmap into itself, so the 32-bit version is built separately
    // and swapped in.
    if (wantedBitsPerPixel == 32 && scratch.bitsPerPixel != 32) {
        CPictureBitmap deep;
        deep.duplicate(scratch, 32);
        scratch.adopt(deep);
    } else if (wantedBitsPerPixel == 8 && scratch.bitsPerPixel != 8) {
        throw CTextException::Decoder(CTextException::kUnsupported, "The picture has more than 8 bits per pixel.");
    }
    // The caller's former contents move into scratch and are freed when it goes out of scope.
    bitmap.adopt(scratch);
    if (progress) progress->onProgress(100);
    return format;
}
