/*
 * Plays a metafile onto a white QImage and copies the result into the caller's bitmap. The choice
 * between the enhanced and the Windows player is made once; from there a shared template asks the
 * player for its picture size, fits that into the largest side allowed, lets it draw and converts
 * the pixels. The output bitmap is created only after playing, so an exception from the player
 * leaves it untouched.
 */
#include "picture/metafile_reader.h"

#include "picture/emf_player.h"
#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"
#include "picture/wmf_player.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

static_assert(kMaxMetafileSide <= PictureReading::kMaxPictureSide, "a played metafile is a picture the kit may make");

// Plays the metafile onto a white canvas of the picture's size, capped so that a huge frame
// scales down instead of asking for an enormous bitmap.
template <class Player>
void Play(const Player& player, const char* format, CPictureBitmap& out)
{
    const QSizeF wanted = player.pictureSize();
    // The negated comparison also catches NaN, since NaN > 0 is false.
    if (!(wanted.width() > 0 && wanted.height() > 0) || !std::isfinite(wanted.width()) || !std::isfinite(wanted.height()))
        throw PictureReading::Corrupt(format, "the picture has no size.");
    // A frame of 8192 x 2048 gets scale 0.5 and becomes 4096 x 1024; one within the limit keeps
    // scale 1.
    const double scale = std::min(1.0, double(kMaxMetafileSide) / std::max(wanted.width(), wanted.height()));
    const int width = std::max(1, int(std::lround(wanted.width() * scale)));
    const int height = std::max(1, int(std::lround(wanted.height() * scale)));
    PictureReading::CheckPictureSize(format, width, height);

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) throw CTextException::OutOfMemory();
    image.fill(Qt::white);
    player.play(image);

    PictureReading::CreatePicture(out, format, width, height, 32);
    for (int y = 0; y < height; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* to = reinterpret_cast<CPictureBitmap::RgbQuad*>(out.rows[y]);
        for (int x = 0; x < width; ++x)
            to[x] = CPictureBitmap::RgbQuad{uint8_t(qBlue(from[x])), uint8_t(qGreen(from[x])), uint8_t(qRed(from[x])), 255};
    }
}

} // namespace

void ReadMetafile(const uint8_t* data, size_t size, bool enhanced, CPictureBitmap& out)
{
    if (enhanced)
        Play(CEmfPlayer(data, size), "EMF", out);
    else
        Play(CWmfPlayer(data, size), "WMF", out);
}
