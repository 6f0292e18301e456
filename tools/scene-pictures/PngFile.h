// Writes a scene picture as the PNG file the image list expects: truecolour, 8 bits a channel,
// no interlace, a gAMA chunk of 1/2.2 and, where asked, an sRGB chunk.
#pragma once

#include <string>

#include "tools/scene-pictures/Raster.h"

enum class ColourChunks { GammaOnly, SrgbAndGamma };

// Throws std::runtime_error when the file cannot be written.
void WritePngFile(const std::string& path, const Raster& raster, ColourChunks chunks);
