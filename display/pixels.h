/*
 * Abstract interface through which callers size a pixel buffer, fill it, copy between buffers,
 * queue lines and triangles, and reach the raw pixels. A geometry has to be set before the drawing
 * operations have anything to work on. Primitives are only collected by the add functions and
 * appear when flush draws them, while clear and copy act at once.
 */
#pragma once

// A pixel buffer. Positions, sizes and colour components of clear and copy are floats (colour
// components 0.0 to 1.0); results are true on success. The order of the operations is the slot
// order of the interface.
class sdm_cPixels
{
public:
    virtual ~sdm_cPixels() = default;
    virtual bool setGeometry(unsigned width, unsigned height, unsigned bitsPerPixel) = 0;
    virtual unsigned getWidth() const = 0;
    virtual unsigned getHeight() const = 0;
    virtual unsigned getBitsPerPixel() const = 0;
    virtual unsigned getRedBits() const = 0;
    virtual unsigned getGreenBits() const = 0;
    virtual unsigned getBlueBits() const = 0;
    virtual unsigned getPitch() const = 0;
    virtual unsigned getPitchInPixels() const = 0;
    // These take whole-number components of 0 to 255, unlike the floats of clear, and give bits
    // already in place for the buffer's format.
    virtual unsigned redToPixel(unsigned component) const = 0;
    virtual unsigned greenToPixel(unsigned component) const = 0;
    virtual unsigned blueToPixel(unsigned component) const = 0;
    virtual unsigned makePixel(unsigned r, unsigned g, unsigned b) const = 0;
    // The key belongs to the buffer as a source: it matters when another buffer copies from this
    // one.
    virtual void setColorKey(float r, float g, float b) = 0;
    virtual void removeColorKey() = 0;
    virtual bool clear(float r, float g, float b) = 0;
    virtual bool clear(float x, float y, float w, float h, float r, float g, float b) = 0;
    virtual bool copy(const sdm_cPixels* source, float x, float y, float w, float h, float srcX, float srcY, float srcW,
                      float srcH, bool mirrorX, bool mirrorY) = 0;
    // Copies pixels and reports success, so it returns bool and can't be chained like a usual
    // assignment.
    virtual bool operator=(const sdm_cPixels& source) = 0;
    virtual bool copy(const sdm_cPixels* source, float x, float y, float w, float h, float srcX, float srcY, float srcW,
                      float srcH) = 0;
    virtual bool setNbMaxPrimitives(unsigned lines, unsigned flatTriangles, unsigned gouraudTriangles) = 0;
    virtual bool addLine(float x1, float y1, float z1, float x2, float y2, float z2, float r1, float g1, float b1,
                         float r2, float g2, float b2) = 0;
    virtual bool addFPoly3(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                           float r, float g, float b) = 0;
    virtual bool addGPoly3(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                           float r1, float g1, float b1, float r2, float g2, float b2, float r3, float g3,
                           float b3) = 0;
    virtual bool flush() = 0;
    // The pointer may be used until drawEnd, which has to follow each successful call.
    virtual void* drawBegin() = 0;
    virtual bool drawEnd() = 0;

protected:
    sdm_cPixels() = default;
    sdm_cPixels(const sdm_cPixels&) = default;
};
