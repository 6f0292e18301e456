// The four scene pictures of the image list, in its order: what each file is called, how it is
// drawn and which colour chunks it carries.
#pragma once

#include <span>

#include "tools/scene-pictures/PngFile.h"
#include "tools/scene-pictures/Raster.h"

// Item 0, "tlo": the castle hall behind the scene.
Raster DrawHall();
// Item 1, "drzewce": the torch's shaft, two tiles facing either way, on magenta.
Raster DrawShaft();
// Item 2, "plomien": ten flame frames on black.
Raster DrawFlame();
// Item 3, "swiatlo": the grey glow around the flame.
Raster DrawGlow();

struct ScenePicture {
  const char* file_name;
  Raster (*draw)();
  ColourChunks chunks;
};

std::span<const ScenePicture> ScenePictures();
