/*
 * Implements the pixel buffer on a DirectDraw-style surface, with an optional Direct3D device and
 * Z-buffer for queued primitives. setGeometry makes the surface, in system memory if video memory
 * fails, and the rest works on that surface. The surface, its description, the channel placement
 * and the queues form one state: releaseSurface empties all of it, and adoptSurface calls it
 * before taking a new surface. The add functions write vertices into three fixed-size queues,
 * which flush draws within one scene and empties. Most failures are written to the log and
 * reported as false or null.
 */
#include "display/pixels_dx.h"

#include "display/copy_geometry.h"
#include "display/device.h"
#include "display/display.h"
#include "display/test_seams.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {
// Queues larger than this are refused: no caller needs them, and the allocation would be absurd.
constexpr unsigned kMaxQueueCapacity = 1u << 24;

// Clamps after truncating, so 0.5 gives 127, 1.0 gives 255 and values outside 0.0 to 1.0 can't
// spill into a neighbouring component.
std::uint32_t ColourComponent(float c)
{
    return static_cast<std::uint32_t>(std::clamp(sdm_Truncate(c * 255.0f), 0, 255));
}

// Packs opaque alpha, red, green and blue from the top byte down: (1.0, 0.5, 0.0) becomes
// 0xFFFF7F00.
std::uint32_t VertexColour(float r, float g, float b)
{
    return 0xFF000000u | ColourComponent(r) << 16 | ColourComponent(g) << 8 | ColourComponent(b);
}

sdm_sTLVertex Vertex(float x, float y, float z, float rhw, std::uint32_t colour)
{
    return sdm_sTLVertex{x, y, z, rhw, colour, 0, 0.0f, 0.0f};
}
} // namespace

// Cuts the fraction off toward zero. Converting a float that doesn't fit an int is undefined in
// C++, so NaN becomes 0 and values out of range become the nearest limit.
int sdm_Truncate(float value)
{
    // Only NaN differs from itself.
    if (!(value == value)) return 0;
    // This is 2 to the power 31, the smallest float above INT_MAX, so everything below it can be
    // cast.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

// Starts with empty queues and no surface; setGeometry makes the surface and, with use3D, the 3D
// objects.
sdm_cPixelsDx::sdm_cPixelsDx(bool use3D, const char* logFile, bool systemMemory)
    : sdm_cLog(logFile), use3D(use3D), systemMemory(systemMemory)
{
    setNbMaxPrimitives(0, 0, 0);
}

sdm_cPixelsDx::~sdm_cPixelsDx()
{
    releaseSurface();
}

unsigned sdm_cPixelsDx::getPitchInPixels() const
{
    const unsigned bytes = getBitsPerPixel() / 8;
    return bytes ? getPitch() / bytes : 0; // no surface yet: no pixels either
}

// The three parts occupy separate bits, so they can simply be joined. With the shifts of
// kFormat565, the components 127, 127, 127 give 0x7800, 0x03E0 and 0x000F, together 0x7BEF.
unsigned sdm_cPixelsDx::makePixel(unsigned r, unsigned g, unsigned b) const
{
    return redToPixel(r) | greenToPixel(g) | blueToPixel(b);
}

// Stores the key as red in bits 16-23, green in 8-15 and blue in 0-7, whatever the surface's
// format. The components have to lie within 0.0 to 1.0, as they are not clamped here.
void sdm_cPixelsDx::setColorKey(float r, float g, float b)
{
    colorKeyOn = true;
    colorKey = (static_cast<std::uint32_t>(sdm_Truncate(r * 255.0f)) << 16) |
               (static_cast<std::uint32_t>(sdm_Truncate(g * 255.0f)) << 8) |
               static_cast<std::uint32_t>(sdm_Truncate(b * 255.0f));
}

void sdm_cPixelsDx::removeColorKey()
{
    colorKeyOn = false;
    colorKey = 0;
}

// Takes ownership of the surface. The release comes first because it also clears the description,
// which is then read from the new surface.
void sdm_cPixelsDx::adoptSurface(sdm_cSurface* surface)
{
    releaseSurface();
    m_pddSurface.reset(surface);
    readSurfaceDesc();
}

void sdm_cPixelsDx::readSurfaceDesc()
{
    if (m_pddSurface) m_pddSurface->GetSurfaceDesc(&surfaceDesc);
}

// ---- surface ---------------------------------------------------------------------------------

bool sdm_cPixelsDx::setGeometry(unsigned width, unsigned height, unsigned bitsPerPixel)
{
    // An unchanged geometry keeps the surface with its contents and the queues.
    if (hasGeometry(width, height, bitsPerPixel)) return true;
    // This gives up the old surface before trying, so a failure leaves the buffer without one.
    bool ok = createDirectDrawSurface(width, height, bitsPerPixel);
    if (!ok && !systemMemory) {
        systemMemory = true; // video memory is short: system memory from now on
        ok = createDirectDrawSurface(width, height, bitsPerPixel);
        // Neither kind of memory worked, so the next call starts with video memory again.
        if (!ok) systemMemory = false;
    }
    if (!ok) {
        write("sdm_cPixelsDx::setGeometry() : createDirectDrawSurface() returned false\n");
        return false;
    }
    return true;
}

// Makes an off-screen surface that can also be a render target, in the memory that systemMemory
// selects. Setting up 3D comes last because it needs the finished surface and its size.
bool sdm_cPixelsDx::createDirectDrawSurface(unsigned width, unsigned height, unsigned bitsPerPixel)
{
    releaseSurface();
    sdm_cDevice* device = sdm_cDevice::Instance();
    if (!device) {
        write("ERROR : sdm_cPixelsDx::createDirectDrawSurface() : No sdm_cDisplayDx initialized...Can't get DirectDraw "
              "object\n");
        return false;
    }
    sdm_sSurfaceDesc desc;
    desc.size = 124;
    desc.flags = SDM_DDSD_CAPS | SDM_DDSD_HEIGHT | SDM_DDSD_WIDTH | SDM_DDSD_PIXELFORMAT;
    desc.width = width;
    desc.height = height;
    desc.caps[0] = SDM_DDSCAPS_OFFSCREENPLAIN | SDM_DDSCAPS_3DDEVICE |
                   (systemMemory ? SDM_DDSCAPS_SYSTEMMEMORY : SDM_DDSCAPS_VIDEOMEMORY);
    if (!createSurfaceInFormat(desc, bitsPerPixel, *this, "sdm_cPixelsDx::createDirectDrawSurface()", false))
        return false;
    // A failure here is only logged: the surface stays usable for clear, copy and direct access.
    if (use3D && !create3DCaps())
        write("ERROR : sdm_cPixelsDx::createDirectDrawSurface() : Can't create 3D Caps\n");
    return true;
}

// Tries the preferred format of the depth, then the fallback, for example 5-6-5 and then 5-5-5 at
// 16 bits, and adopts the surface that results. The description is a copy, so changing its pixel
// format doesn't reach the caller. The display device has to exist already, as it is used without
// a check.
bool sdm_cPixelsDx::createSurfaceInFormat(sdm_sSurfaceDesc desc, unsigned bitsPerPixel, sdm_cLog& log,
                                          const char* caller, bool logCodes)
{
    const sdm_sFormatChoice* preferred = sdm_PreferredFormat(bitsPerPixel);
    const sdm_sFormatChoice* fallback = sdm_FallbackFormat(bitsPerPixel);
    // The fallback is null for the same depths as the preferred format, so this one test covers
    // both.
    if (!preferred) {
        log.write("ERROR : %s : Only 16 and 32 bits mode are supported\n", caller);
        return false;
    }
    sdm_cSurface* surface = nullptr;
    const sdm_sFormatChoice* chosen = preferred;
    auto create = [&](const sdm_sFormatChoice& format) {
        // Noted before the attempt, so that after a success it names the format that was actually
        // used.
        chosen = &format;
        // A description without this flag asks for no particular format and is passed on as it is.
        if (desc.flags & SDM_DDSD_PIXELFORMAT) desc.pixelFormat = sdm_MakePixelFormat(format);
        return sdm_cDevice::Instance()->CreateSurface(desc, &surface);
    };
    if (sdm_Result hr = create(*preferred); hr != SDM_OK) {
        log.write("WARNING : %s : Can't create surface in %u bits with format %s...Trying %s...\n", caller,
                  bitsPerPixel, preferred->name, fallback->name);
        if (logCodes) sdm_LogErrorCodeOnCurrentDisplay(hr);
        hr = create(*fallback);
        if (hr != SDM_OK) {
            log.write("ERROR : %s : Can't create surface in %u bits with format %s...\n", caller, bitsPerPixel,
                      fallback->name);
            if (logCodes) sdm_LogErrorCodeOnCurrentDisplay(hr);
            return false;
        }
    }
    // Adopting has to come before the shifts are set, because its release puts the placement back
    // to kNoPlacement.
    adoptSurface(surface);
    useShifts(*chosen);
    return true;
}

// Builds the 3D parts in the order they depend on each other: queues, Direct3D object, Z-buffer,
// raster device, then states and viewport. When a step fails, the parts already made stay in their
// members until releaseSurface.
bool sdm_cPixelsDx::create3DCaps()
{
    // A size of zero is raised to 1, so that neither the Z-buffer nor the viewport is asked for
    // with an empty side.
    const unsigned w = getWidth() ? getWidth() : 1;
    const unsigned h = getHeight() ? getHeight() : 1;
    if (!setNbMaxPrimitives(kMax3DPrimitives, kMax3DPrimitives, kMax3DPrimitives)) {
        write("ERROR : sdm_cPixelsDx::create3DCaps() : Can't setNbMaxPrimitives()\n");
        return false;
    }
    sdm_cDevice* device = sdm_cDevice::Instance();
    if (!device) {
        write("ERROR : sdm_cPixelsDx::create3DCaps() : No sdm_cDisplayDx initialized...Can't get DirectDraw object\n");
        return false;
    }
    auto fail = [this](const char* line, sdm_Result hr) {
        write("%s", line);
        sdm_LogErrorCodeOnCurrentDisplay(hr);
        return false;
    };
    sdm_cDirect3D* d3d = nullptr;
    if (sdm_Result hr = device->QueryDirect3D(&d3d); hr != SDM_OK)
        return fail("ERROR : sdm_cPixelsDx::create3DCaps() : Can't get m_pd3d", hr);
    m_pd3d.reset(d3d);
    // The device type follows the surface's memory, and the Z-buffer below is placed to match: a
    // software device works in system memory, a hardware device in video memory.
    const sdm_eDeviceType type = systemMemory ? sdm_eDeviceType::Software : sdm_eDeviceType::Hardware;
    const sdm_sPixelFormat* zFormat = nullptr;
    const std::vector<sdm_sPixelFormat> formats = m_pd3d->EnumZBufferFormats(type);
    // Takes the first format whose flags are exactly the Z-buffer flag, which passes over formats
    // that also have stencil bits. zFormat points into formats, so the list has to live until the
    // format is copied into zDesc.
    for (const sdm_sPixelFormat& f : formats)
        if (f.flags == SDM_DDPF_ZBUFFER) {
            zFormat = &f;
            break;
        }
    if (!zFormat) {
        write("ERROR : sdm_cPixelsDx::create3DCaps() : No valid zbuffer format found\n");
        return false;
    }
    sdm_sSurfaceDesc zDesc;
    zDesc.size = 124;
    zDesc.flags = SDM_DDSD_CAPS | SDM_DDSD_WIDTH | SDM_DDSD_HEIGHT | SDM_DDSD_PIXELFORMAT;
    zDesc.width = w;
    zDesc.height = h;
    zDesc.caps[0] = SDM_DDSCAPS_ZBUFFER |
                    (type == sdm_eDeviceType::Software ? SDM_DDSCAPS_SYSTEMMEMORY : SDM_DDSCAPS_VIDEOMEMORY);
    zDesc.pixelFormat = *zFormat;
    sdm_cSurface* z = nullptr;
    if (sdm_Result hr = device->CreateSurface(zDesc, &z); hr != SDM_OK)
        return fail("ERROR : sdm_cPixelsDx::create3DCaps() : Can't create zbuffer surface\n", hr);
    // Owned before it is attached, so a failed attachment doesn't leak it.
    zBuffer.reset(z);
    // The Z-buffer has to be attached before the device is created on the surface, since the
    // device takes its depth buffer from its render target.
    if (sdm_Result hr = m_pddSurface->AddAttachedSurface(zBuffer.get()); hr != SDM_OK)
        return fail("ERROR : sdm_cPixelsDx::create3DCaps() : Can't attach zbuffer surface to surface\n", hr);
    sdm_cRasterDevice* raster = nullptr;
    if (sdm_Result hr = m_pd3d->CreateDevice(type, m_pddSurface.get(), &raster); hr != SDM_OK)
        return fail("ERROR : sdm_cPixelsDx::create3DCaps() : Can't Create hardware Device\n", hr);
    m_pd3dDevice.reset(raster);
    // The states are set once per device; flush relies on them and sets none itself.
    m_pd3dDevice->SetRenderState(sdm_eRenderState::CullMode, 0);
    m_pd3dDevice->SetRenderState(sdm_eRenderState::ShadeMode, 1);
    m_pd3dDevice->SetRenderState(sdm_eRenderState::SpecularEnable, 1);
    m_pd3dDevice->SetRenderState(sdm_eRenderState::AlphaBlendEnable, 1);
    m_pd3dDevice->SetRenderState(sdm_eRenderState::ZEnable, 1);
    m_pd3dDevice->SetRenderState(sdm_eRenderState::ZWriteEnable, 1);
    // Covers the whole surface and the full depth range from 0.0 to 1.0.
    if (sdm_Result hr = m_pd3dDevice->SetViewport(0, 0, w, h, 0.0f, 1.0f); hr != SDM_OK)
        return fail("ERROR : sdm_cPixelsDx::create3DCaps() : Can't SetViewport\n", hr);
    return true;
}

// Takes the parts down with the users before what they use: the Z-buffer is detached while both
// surfaces exist, and the device goes before its target. It may be called with some or all parts
// absent.
void sdm_cPixelsDx::releaseSurface()
{
    if (m_pddSurface && zBuffer) m_pddSurface->DeleteAttachedSurface(zBuffer.get());
    m_pd3dDevice.reset();
    zBuffer.reset();
    m_pd3d.reset();
    m_pddSurface.reset();
    // Queue sizes chosen earlier are lost here too, so they have to be set again after a new
    // surface is made.
    setNbMaxPrimitives(0, 0, 0);
    // Without a surface the buffer has no size and no format, whatever it had before: a later
    // setGeometry to the old geometry must make a surface again.
    surfaceDesc = sdm_sSurfaceDesc{};
    placement = &kNoPlacement;
}

// ---- clear and copy ------------------------------------------------------------------------------

bool sdm_cPixelsDx::clear(float r, float g, float b) { return fill(nullptr, r, g, b); }

bool sdm_cPixelsDx::clear(float x, float y, float w, float h, float r, float g, float b)
{
    // The far edges come from the truncated sum, not from a truncated width: x = 1.5 with w = 1.5
    // runs from 1 up to 3. A neighbour starting at 3.0 therefore meets it without a gap.
    const sdm_sRect rect{sdm_Truncate(x), sdm_Truncate(y), sdm_Truncate(x + w), sdm_Truncate(y + h)};
    // A rectangle reaching outside the buffer is refused by the fill: nothing changes.
    return fill(&rect, r, g, b);
}

// Shared by both clear functions; a null rect means the whole surface.
bool sdm_cPixelsDx::fill(const sdm_sRect* rect, float r, float g, float b)
{
    if (!m_pddSurface) {
        write("ERROR : sdm_cPixelsDx::clear() : m_pddSurface is NULL Ptr\n");
        return false;
    }
    const unsigned value = makePixel(sdm_Truncate(r * 255.0f), sdm_Truncate(g * 255.0f), sdm_Truncate(b * 255.0f));
    m_pddSurface->ColorFill(rect, value);
    // All bits set is the largest depth, so whatever is drawn next in the cleared area lies in
    // front of it.
    if (use3D && zBuffer) zBuffer->ColorFill(rect, 0xFFFFFFFFu);
    return true;
}

bool sdm_cPixelsDx::copy(const sdm_cPixels* source, float x, float y, float w, float h, float srcX, float srcY,
                         float srcW, float srcH)
{
    // Unmirrored copies ask the clipping to round; mirrored ones below don't.
    return blit(source, x, y, w, h, srcX, srcY, srcW, srcH, false, false, true);
}

bool sdm_cPixelsDx::copy(const sdm_cPixels* source, float x, float y, float w, float h, float srcX, float srcY,
                         float srcW, float srcH, bool mirrorX, bool mirrorY)
{
    // Without mirroring this has to give the same result as the shorter copy, rounding included.
    if (!mirrorX && !mirrorY) return copy(source, x, y, w, h, srcX, srcY, srcW, srcH);
    return blit(source, x, y, w, h, srcX, srcY, srcW, srcH, mirrorX, mirrorY, false);
}

bool sdm_cPixelsDx::blit(const sdm_cPixels* source, float x, float y, float w, float h, float srcX, float srcY,
                         float srcW, float srcH, bool mirrorX, bool mirrorY, bool round)
{
    // The cast gives null for a null source as well as for another kind of buffer, so one test
    // refuses both.
    const sdm_cPixelsDx* src = dynamic_cast<const sdm_cPixelsDx*>(source);
    if (!src) {
        write("ERROR : sdm_cPixelsDx::copy() : Can't convert pixels to pixelsDx\n");
        return false;
    }
    if (!m_pddSurface || !src->m_pddSurface) {
        write("sdm_cPixelsDx::copy() : m_pddSurface is NULL Ptr\n");
        return false;
    }
    // The front image of a windowed display sits at the window's screen position.
    x -= static_cast<float>(m_pddSurface->OriginX());
    // With an origin of 100, a y of 110 on the screen becomes row 10 of the surface.
    y -= static_cast<float>(m_pddSurface->OriginY());
    sdm_sCopyRects rects;
    // Nothing of the copy falls within the buffer, which counts as success.
    if (!sdm_ClipCopy({x, y, w, h, srcX, srcY, srcW, srcH}, getWidth(), getHeight(), round, rects)) return true;
    sdm_sBltFx fx;
    // The key is the source's own; a key set on this buffer plays no part when it is the
    // destination.
    fx.colorKey = src->colorKeyOn;
    fx.keyValue = src->colorKey;
    fx.mirrorX = mirrorX;
    fx.mirrorY = mirrorY;
    if (m_pddSurface->Blt(&rects.dst, src->m_pddSurface.get(), &rects.src, fx) != SDM_OK) {
        write("ERROR : sdm_cPixelsDx::copy() : Can't blit src pixels to dst pixels.\n");
        return false;
    }
    return true;
}

// Copies the whole source to position 0, 0 without scaling. This buffer keeps its size and its own
// colour key, so a larger source is clipped, and pixels in the source's key colour are left out as
// in any copy.
bool sdm_cPixelsDx::operator=(const sdm_cPixels& source)
{
    const float w = static_cast<float>(source.getWidth()), h = static_cast<float>(source.getHeight());
    if (!copy(&source, 0, 0, w, h, 0, 0, w, h)) {
        write("ERROR : sdm_cPixelsDx::operator =() : Can't copy pixels.\n");
        return false;
    }
    return true;
}

// ---- 3D queues -----------------------------------------------------------------------------------

bool sdm_cPixelsDx::setNbMaxPrimitives(unsigned nbLines, unsigned nbFlat, unsigned nbGouraud)
{
    // Ties each queue to its requested capacity and its vertices per primitive, so that one loop
    // can handle all three.
    struct Wanted
    {
        Queue& queue;
        unsigned capacity;
        unsigned perPrimitive;
    };
    bool ok = true;
    for (Wanted wanted : {Wanted{lines, nbLines, 2}, Wanted{flatTriangles, nbFlat, 3}, Wanted{gouraudTriangles, nbGouraud, 3}}) {
        Queue& q = wanted.queue;
        // Queued primitives are dropped even if the capacity stays the same.
        q.capacity = wanted.capacity;
        q.count = 0;
        q.vertices.reset();
        if (wanted.capacity == 0) continue;
        // A hit on the seam counts as a failed allocation.
        if (wanted.capacity > kMaxQueueCapacity || sdm_cTestSeams::Hit(sdm_eSeam::AllocateObject)) {
            ok = false;
            continue;
        }
        // The widening comes before the multiplication, and nothrow turns a lack of memory into a
        // null pointer for the test below.
        q.vertices.reset(new (std::nothrow) sdm_sTLVertex[static_cast<std::size_t>(wanted.capacity) * wanted.perPrimitive]);
        if (!q.vertices) ok = false;
    }
    if (!ok) {
        // One failure empties all three queues, so a capacity above zero always has an array
        // behind it.
        for (Queue* q : {&lines, &flatTriangles, &gouraudTriangles}) {
            q->capacity = 0;
            q->count = 0;
            q->vertices.reset();
        }
        write("sdm_cPixelsDx::setNbMaxPrimitives() : Can't setNbMaxPrimitives()\n");
        return false;
    }
    return true;
}

// Reserves the next slot of a queue and returns its first vertex, or null after logging the
// reason. The slot is counted at once, so the caller has to fill all its vertices. With 4
// triangles queued, the next one starts at vertex 12.
sdm_sTLVertex* sdm_cPixelsDx::nextPrimitive(Queue& queue, unsigned verticesPerPrimitive, const char* function,
                                            const char* primitives)
{
    if (!m_pd3dDevice) {
        write("ERROR : sdm_cPixelsDx::%s() : m_pd3dDevice is NULL Ptr\n", function);
        return nullptr;
    }
    if (queue.count >= queue.capacity) {
        write("ERROR : sdm_cPixelsDx::%s() : Can't add more than %d %s\n", function, static_cast<int>(queue.capacity),
              primitives);
        return nullptr;
    }
    return &queue.vertices[static_cast<std::size_t>(queue.count++) * verticesPerPrimitive];
}

bool sdm_cPixelsDx::addLine(float x1, float y1, float z1, float x2, float y2, float z2, float r1, float g1, float b1,
                            float r2, float g2, float b2)
{
    // Lines and flat triangles get an rhw of 0; only Gouraud triangles carry a value derived from
    // depth.
    sdm_sTLVertex* v = nextPrimitive(lines, 2, "addLine", "lines");
    if (!v) return false;
    v[0] = Vertex(x1, y1, z1, 0.0f, VertexColour(r1, g1, b1));
    v[1] = Vertex(x2, y2, z2, 0.0f, VertexColour(r2, g2, b2));
    return true;
}

bool sdm_cPixelsDx::addFPoly3(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                              float r, float g, float b)
{
    sdm_sTLVertex* v = nextPrimitive(flatTriangles, 3, "addFPoly3", "triangles");
    if (!v) return false;
    // Computed once and given to all three corners, which makes the triangle a single colour.
    const std::uint32_t colour = VertexColour(r, g, b);
    v[0] = Vertex(x1, y1, z1, 0.0f, colour);
    v[1] = Vertex(x2, y2, z2, 0.0f, colour);
    v[2] = Vertex(x3, y3, z3, 0.0f, colour);
    return true;
}

bool sdm_cPixelsDx::addGPoly3(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                              float r1, float g1, float b1, float r2, float g2, float b2, float r3, float g3, float b3)
{
    sdm_sTLVertex* v = nextPrimitive(gouraudTriangles, 3, "addGPoly3", "triangles");
    if (!v) return false;
    // rhw is the reciprocal of the depth, so a z of 2.0 gives 0.5; z has to be non-zero for a
    // finite value.
    v[0] = Vertex(x1, y1, z1, 1.0f / z1, VertexColour(r1, g1, b1));
    v[1] = Vertex(x2, y2, z2, 1.0f / z2, VertexColour(r2, g2, b2));
    v[2] = Vertex(x3, y3, z3, 1.0f / z3, VertexColour(r3, g3, b3));
    return true;
}

// Draws one queue inside the scene that flush has begun. An empty queue is a success without a
// draw call.
bool sdm_cPixelsDx::drawQueue(Queue& queue, sdm_ePrimitive type, unsigned verticesPerPrimitive)
{
    if (queue.count == 0) return true;
    const sdm_Result hr = m_pd3dDevice->DrawPrimitive(type, queue.vertices.get(), queue.count * verticesPerPrimitive);
    // Emptied before the result is looked at, so a batch that failed is not drawn again by the
    // next flush.
    queue.count = 0;
    if (hr == SDM_OK) return true;
    // flush returns at once on a failure, so the scene has to be closed here.
    m_pd3dDevice->EndScene();
    write("sdm_cPixelsDx::flush() : DrawPrimitive() returned an error\n");
    sdm_LogErrorCodeOnCurrentDisplay(hr);
    return false;
}

bool sdm_cPixelsDx::flush()
{
    if (!m_pd3dDevice) {
        write("ERROR : sdm_cPixelsDx::flush() : m_pd3dDevice is NULL Ptr\n");
        return false;
    }
    // If the scene can't begin, the queues keep their primitives for a later flush.
    if (m_pd3dDevice->BeginScene() != SDM_OK) {
        write("ERROR : sdm_cPixelsDx::flush() : BeginScene returned an error.\n");
        return false;
    }
    // The order is lines, flat triangles, Gouraud triangles, not the order of the add calls. A
    // failure stops here, and the queues not yet reached stay filled.
    if (!drawQueue(lines, sdm_ePrimitive::LineList, 2)) return false;
    if (!drawQueue(flatTriangles, sdm_ePrimitive::TriangleList, 3)) return false;
    if (!drawQueue(gouraudTriangles, sdm_ePrimitive::TriangleList, 3)) return false;
    m_pd3dDevice->EndScene();
    return true;
}

// ---- direct access -------------------------------------------------------------------------------

void* sdm_cPixelsDx::drawBegin() { return lockSurface(m_pddSurface.get()); }

// Ends the access that drawBegin opened.
bool sdm_cPixelsDx::drawEnd() { return unlockSurface(m_pddSurface.get()); }

// Locks a surface and returns its pixels, or null. A lost surface is restored and locked once
// more; its earlier contents don't come back with it, so they have to be drawn again.
void* sdm_cPixelsDx::lockSurface(sdm_cSurface* surface)
{
    if (!surface) {
        write("ERROR : sdm_cPixelsDx::lockSurface() : lpSurface is a NULL ptr.\n");
        return nullptr;
    }
    // Starts as null so that the test at the end catches errors other than a lost surface, and
    // also a failed second lock.
    void* pixels = nullptr;
    if (surface->Lock(&pixels) == DDERR_SURFACELOST) {
        write("\n");
        write("\tWARNING : sdm_cPixelsDx::lockSurface() : Surface perdue...[Restitution de la surface]\n");
        if (surface->Restore() != SDM_OK) {
            // The literal is split because a hex escape takes in every hex digit that follows: the
            // next letter, e, would become part of the character code.
            write("\t\tERROR...Surface non restitu\xE9"
                  "e.\n");
            return nullptr;
        }
        write("\t\tSurface restituee...[LOCKINK SURFACE]\n");
        surface->Lock(&pixels);
    }
    if (!pixels) {
        write("\tERROR...sdm_cPixelsDx::lockSurface() : Impossible de locker la surface.\n");
        return nullptr;
    }
    return pixels;
}

// Has to be given the surface that was locked; a null or a refused unlock is logged and returns
// false.
bool sdm_cPixelsDx::unlockSurface(sdm_cSurface* surface)
{
    if (!surface) {
        write("ERROR : sdm_cPixelsDx::unlockSurface() : lpSurface is a NULL ptr.\n");
        return false;
    }
    if (surface->Unlock() != SDM_OK) {
        write("\n\tERROR...sdm_cPixelsDx::unlockSurface() : Can't unlock surface.\n");
        return false;
    }
    return true;
}
