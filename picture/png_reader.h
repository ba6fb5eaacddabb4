#pragma once
#include <cstddef>
#include <cstdint>

class CPictureBitmap;

// Decodes a PNG picture held in memory into `out`: 8 bits with a palette (alpha 255) for
// pictures of 8 bits per pixel or fewer, otherwise 32 bits. Throws CTextException on any failure.
void ReadPng(const uint8_t* data, size_t size, CPictureBitmap& out);
