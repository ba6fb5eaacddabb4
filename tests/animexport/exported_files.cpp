/*
 * Reads an export's files back and gives the pixels they should match, taken from a frame's
 * composition. ReadPng and ViewPixel both lay out red, green, blue and alpha in memory order, so
 * their 32-bit values compare directly. A PNG or JSON file that cannot be read gives an empty
 * result, not a test failure.
 */
#include "tests/animexport/exported_files.h"

#include "picture/picture_bitmap.h"
#include "spriteeditor/meta_sprite_frame.h"

#include <QFile>
#include <QJsonDocument>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

DecodedPng ReadPng(const std::string& path)
{
    DecodedPng decoded;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return decoded;
    // Set after the header is read, which fills in the file's own format; libpng then converts to
    // RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return decoded;
    // Filled only after a complete read, so a damaged file leaves the result empty.
    decoded.width = int32_t(image.width);
    decoded.height = int32_t(image.height);
    decoded.pixels = std::move(pixels);
    return decoded;
}

QJsonObject ReadJson(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

uint32_t ViewPixel(CMetaSpriteFrame& frame, int32_t x, int32_t y)
{
    const CPictureBitmap* mask = nullptr;
    const CPictureBitmap* picture = frame.GetPicture(&mask);
    // The mask wins over the colour below it and gives 0, like a transparent atlas pixel.
    if (reinterpret_cast<const uint32_t*>(mask->rows[y])[x] != 0) return 0;
    const auto& p = reinterpret_cast<const CPictureBitmap::RgbQuad*>(picture->rows[y])[x];
    const uint8_t bytes[4] = {p.red, p.green, p.blue, 255};
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

void ViewSize(CMetaSpriteFrame& frame, int32_t* width, int32_t* height)
{
    const CPictureBitmap* picture = frame.GetPicture();
    *width = picture->width;
    *height = picture->height;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // The directory iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}
