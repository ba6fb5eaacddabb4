#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <string>
#include <vector>

// Writes a picture as a PNG file band by band, top to bottom, holding no more of it than the bands
// being compressed: the one PNG writer of the editor, qmtool and the animation export. A picture
// whose colours fit a palette of 256 is written as an 8-bit indexed PNG, one with an alpha channel
// as 8-bit RGBA, any other as 8-bit RGB; rows go unfiltered, which suits the flat areas and
// repeated blocks of tile art and sprites best at the least cost. Bands are compressed in parallel,
// one task each on threads the process keeps for it, as pieces of the one zlib stream the format
// wants (each piece but the last ends on a byte boundary with an empty stored block, the form of
// zlib's own sync flush), so every PNG decoder reads the file.
//
// Nothing is left at the path unless the whole file is written: a regular file is written under a
// temporary name beside it and renamed at the end, and a failure removes it. An existing path that
// is no regular file (a device, a pipe) is written in place. A PNG made in memory (for files staged
// before they are put in place) is complete once Finish succeeded and emptied by a failure.
class CPngBandWriter
{
public:
    CPngBandWriter() = default;
    ~CPngBandWriter(); // abandons an unfinished file
    CPngBandWriter(const CPngBandWriter&) = delete;
    CPngBandWriter& operator=(const CPngBandWriter&) = delete;

    // Starts the file for width x height pixels given as 32-bit raw values whose red, green and blue
    // take the 8-bit masks. palette (at most 256 raw values, sorted) makes an indexed PNG whose every
    // pixel must be one of them; empty, an RGB PNG. False with the reason in *error.
    bool Open(const std::string& path, uint32_t width, uint32_t height, uint32_t redMask, uint32_t greenMask,
              uint32_t blueMask, const std::vector<uint32_t>& palette, std::string* error);
    // Starts a PNG made in *png instead, with no palette: alphaMask, when not zero, makes an RGBA
    // PNG whose alpha takes that 8-bit mask.
    bool Open(std::string* png, uint32_t width, uint32_t height, uint32_t redMask, uint32_t greenMask,
              uint32_t blueMask, uint32_t alphaMask, std::string* error);
    // Adds the next rows of the picture (width pixels each, pitch pixels apart).
    bool WriteRows(const uint32_t* pixels, size_t pitch, uint32_t rows, std::string* error);
    // Ends the file once every row is written and puts it at its path (or leaves it in memory).
    bool Finish(std::string* error);
    // Abandons the file, removing what was written of it.
    void Abort();

    // One band: its scanlines and those compressed (see the .cpp). Pieces written are used again
    // for later bands, with their buffers, so that none is allocated anew for every band.
    struct Piece
    {
        std::vector<uint8_t> scanlines;
        std::vector<uint8_t> bytes;
        uint32_t adler = 1;
        size_t rawBytes = 0;
        std::string error;
    };

private:
    bool Start(uint32_t width, uint32_t height, const uint32_t (&masks)[4], const std::vector<uint32_t>& palette,
               std::string* error);
    bool WriteOldestPiece(std::string* error);
    bool WriteChunk(const char* type, const uint8_t* data, size_t size, const uint8_t* tail, size_t tailSize,
                    std::string* error);
    bool WriteAll(const void* data, size_t size, std::string* error);

    int m_fd = -1;
    std::string* m_memory = nullptr; // the PNG made in memory, or null when writing to m_fd
    std::string m_path;
    std::string m_tempPath; // empty when writing in place
    uint32_t m_width = 0, m_height = 0, m_rowsGiven = 0;
    uint32_t m_shifts[4] = {};
    bool m_alpha = false;
    std::vector<uint32_t> m_palette;
    std::deque<std::future<Piece>> m_pieces;
    std::vector<Piece> m_spare;
    bool m_headerWritten = false; // the zlib stream's two bytes
    uint32_t m_adler = 1;
};
