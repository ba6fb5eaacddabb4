#pragma once
#include "display/direct3d.h"
#include "display/log.h"
#include "display/pixel_format.h"
#include "display/pixels.h"
#include "display/raster_device.h"
#include "display/surface.h"

#include <cstdint>
#include <memory>

// A pixel buffer kept in one surface, optionally with a z-buffer, a 3D device and queues of lines
// and triangles drawn by flush().
class sdm_cPixelsDx : public sdm_cPixels, public sdm_cLog
{
public:
    static constexpr unsigned kMax3DPrimitives = 50000;

    sdm_cPixelsDx(bool use3D = false, const char* logFile = nullptr, bool systemMemory = false);
    ~sdm_cPixelsDx() override;
    sdm_cPixelsDx(const sdm_cPixelsDx&) = delete;

    bool setGeometry(unsigned width, unsigned height, unsigned bitsPerPixel) override;
    // True when the buffer has a surface of this size and depth.
    bool hasGeometry(unsigned width, unsigned height, unsigned bitsPerPixel) const
    {
        return m_pddSurface && getWidth() == width && getHeight() == height && getBitsPerPixel() == bitsPerPixel;
    }
    // Both hold pixels alike (depth and where red, green and blue lie), so that raw pixels can be
    // copied from one to the other as they are.
    bool hasSameFormat(const sdm_cPixelsDx& other) const
    {
        return getBitsPerPixel() == other.getBitsPerPixel() && redToPixel(0xFF) == other.redToPixel(0xFF) &&
               greenToPixel(0xFF) == other.greenToPixel(0xFF) && blueToPixel(0xFF) == other.blueToPixel(0xFF);
    }
    unsigned getWidth() const override { return surfaceDesc.width; }
    unsigned getHeight() const override { return surfaceDesc.height; }
    unsigned getBitsPerPixel() const override { return surfaceDesc.pixelFormat.bitCount; }
    unsigned getRedBits() const override { return sdm_CountBits(surfaceDesc.pixelFormat.redMask); }
    unsigned getGreenBits() const override { return sdm_CountBits(surfaceDesc.pixelFormat.greenMask); }
    unsigned getBlueBits() const override { return sdm_CountBits(surfaceDesc.pixelFormat.blueMask); }
    unsigned getPitch() const override { return surfaceDesc.pitch; }
    unsigned getPitchInPixels() const override;
    unsigned redToPixel(unsigned c) const override
    {
        return ((c & 0xFF) >> placement->redRight) << placement->redLeft;
    }
    unsigned greenToPixel(unsigned c) const override
    {
        return ((c & 0xFF) >> placement->greenRight) << placement->greenLeft;
    }
    unsigned blueToPixel(unsigned c) const override
    {
        return ((c & 0xFF) >> placement->blueRight) << placement->blueLeft;
    }
    unsigned makePixel(unsigned r, unsigned g, unsigned b) const override;
    void setColorKey(float r, float g, float b) override;
    void removeColorKey() override;
    bool clear(float r, float g, float b) override;
    bool clear(float x, float y, float w, float h, float r, float g, float b) override;
    bool copy(const sdm_cPixels* source, float x, float y, float w, float h, float srcX, float srcY, float srcW,
              float srcH, bool mirrorX, bool mirrorY) override;
    bool operator=(const sdm_cPixels& source) override;
    bool operator=(const sdm_cPixelsDx& source) { return operator=(static_cast<const sdm_cPixels&>(source)); }
    bool copy(const sdm_cPixels* source, float x, float y, float w, float h, float srcX, float srcY, float srcW,
              float srcH) override;
    bool setNbMaxPrimitives(unsigned lines, unsigned flatTriangles, unsigned gouraudTriangles) override;
    bool addLine(float x1, float y1, float z1, float x2, float y2, float z2, float r1, float g1, float b1, float r2,
                 float g2, float b2) override;
    bool addFPoly3(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float r,
                   float g, float b) override;
    bool addGPoly3(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float r1,
                   float g1, float b1, float r2, float g2, float b2, float r3, float g3, float b3) override;
    bool flush() override;
    void* drawBegin() override;
    bool drawEnd() override;

    bool createDirectDrawSurface(unsigned width, unsigned height, unsigned bitsPerPixel);
    bool create3DCaps();
    void releaseSurface();
    void* lockSurface(sdm_cSurface* surface);
    bool unlockSurface(sdm_cSurface* surface);

    bool isColorKeyOn() const { return colorKeyOn; }
    std::uint32_t getColorKey() const { return colorKey; }
    bool isSystemMemory() const { return systemMemory; }
    unsigned getNbLines() const { return lines.count; }
    unsigned getNbFPoly3() const { return flatTriangles.count; }
    unsigned getNbGPoly3() const { return gouraudTriangles.count; }

    // The pixel store. Drawing code borrows a drawing context from it (GetDC / ReleaseDC) for
    // lines, rectangle outlines, fills and text.
    std::unique_ptr<sdm_cSurface> m_pddSurface;
    std::unique_ptr<sdm_cDirect3D> m_pd3d;
    std::unique_ptr<sdm_cRasterDevice> m_pd3dDevice;
    std::unique_ptr<sdm_cSurface> zBuffer;

protected:
    struct Queue
    {
        unsigned capacity = 0;
        unsigned count = 0;
        std::unique_ptr<sdm_sTLVertex[]> vertices;
    };

    // Places components with the shifts of this format (blocks of a chain use the front block's).
    void useShifts(const sdm_sFormatChoice& format) { placement = &format; }
    // Makes a surface from desc in the preferred format of bitsPerPixel, or failing that in its
    // fallback (written into desc's pixel format only when its flags ask for one), and adopts it with that
    // format's shifts. Failures are written to log, naming caller; with logCodes each is followed by
    // the device's result code.
    bool createSurfaceInFormat(sdm_sSurfaceDesc desc, unsigned bitsPerPixel, sdm_cLog& log, const char* caller,
                               bool logCodes);
    // Adopts a surface made elsewhere (a block of a flipping chain) and reads its description.
    void adoptSurface(sdm_cSurface* surface);
    void readSurfaceDesc();
    bool use3DEnabled() const { return use3D; }

private:
    // Clears rect (null: the whole buffer) to the colour, and the z-buffer to the far depth.
    bool fill(const sdm_sRect* rect, float r, float g, float b);
    bool blit(const sdm_cPixels* source, float x, float y, float w, float h, float srcX, float srcY, float srcW,
              float srcH, bool mirrorX, bool mirrorY, bool round);
    // The vertices of the next primitive of a queue, counted in; null (and the failure logged for
    // `function`) without a device or when the queue is full.
    sdm_sTLVertex* nextPrimitive(Queue& queue, unsigned verticesPerPrimitive, const char* function, const char* primitives);
    bool drawQueue(Queue& queue, sdm_ePrimitive type, unsigned verticesPerPrimitive);

    Queue lines, flatTriangles, gouraudTriangles;
    bool use3D;
    bool systemMemory;
    sdm_sSurfaceDesc surfaceDesc;
    // The format whose shifts place 8-bit components; until a surface is made, none (no shift).
    const sdm_sFormatChoice* placement = &kNoPlacement;
    bool colorKeyOn = false;
    std::uint32_t colorKey = 0;

    friend class sdm_cFlippingPixelsDx;
};

// Float to int, truncating toward zero; values outside the int range saturate and NaN gives 0.
int sdm_Truncate(float value);
