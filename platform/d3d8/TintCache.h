// Copies of textures with a constant colour already multiplied in. Sprites and backgrounds are
// drawn again and again from one texture with one colour; with a copy the drawing loops skip
// the multiplication. A copy is made once the pixels drawn with that texture and colour would
// have cost as much as making it, so textures seldom drawn or always drawn in new colours
// never pay for one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d8/PixelLevel.h"

namespace d3d8 {

class TintCache {
 public:
  // The texels of `texture` (alphaOr applied) with every channel multiplied by `factor`'s, when a
  // copy is kept; null otherwise. `pixels` is how many pixels the caller is about to draw.
  const uint32_t* Find(const TexelView& texture, uint32_t factor, int64_t pixels);

 private:
  struct Key {
    uint64_t serial = 0, version = 0;
    uint32_t factor = 0;
    bool operator==(const Key&) const = default;
  };
  struct Copy {
    Key key;
    uint64_t lastUse = 0;
    std::vector<uint32_t> texels;
  };
  struct Candidate {
    Key key;
    int64_t pixels = 0;  // drawn so far without a copy
  };

  void Make(Copy& copy, const TexelView& texture, const Key& key);

  std::array<Copy, 8> copies_;
  std::array<Candidate, 16> candidates_;
  size_t nextCandidate_ = 0;
  uint64_t clock_ = 0;
};

}  // namespace d3d8
