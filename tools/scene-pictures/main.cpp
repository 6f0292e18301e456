// flarwick-scene-pictures OUTDIR: draws the four scene pictures and writes them into OUTDIR.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/scene-pictures/PngFile.h"
#include "tools/scene-pictures/ScenePictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  try {
    for (const ScenePicture& picture : ScenePictures()) {
      WritePngFile(std::string(argv[1]) + "/" + picture.file_name, picture.draw(), picture.chunks);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
