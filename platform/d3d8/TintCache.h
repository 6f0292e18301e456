// Copies of textures with a constant colour already multiplied in, and for the alpha blends
// their colour by their alpha too. Sprites and backgrounds are drawn again and again from one
// texture with one colour; with a copy the drawing loops skip those multiplications. A copy is made
// once the pixels drawn with that texture and colour would have cost as much as making it, so
// textures seldom drawn or always drawn in new colours never pay for one. Copies are kept for as
// many textures as a scene of sprites commonly cycles through, within a memory budget.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d8/PixelLevel.h"

namespace d3d8 {

class TintCache {
 public:
  // The texels of `texture` (alphaOr applied) with every channel multiplied by `factor`'s, and
  // if `premultiplied` then the colour channels by the alpha, when a copy is kept; null
  // otherwise. `pixels` is how many pixels the caller is about to draw.
  const uint32_t* Find(const TexelView& texture, uint32_t factor, bool premultiplied,
                       int64_t pixels);

 private:
  struct Key {
    uint64_t serial = 0, version = 0;
    uint32_t factor = 0;
    bool premultiplied = false;
    bool operator==(const Key&) const = default;
  };
  struct Copy {
    Key key;
    uint64_t lastUse = 0;
    std::vector<uint32_t> texels;
  };
  // What is known of the last key seen at one place of the hash table: the pixels drawn with
  // it so far without a copy, or the copy made for it.
  struct Entry {
    Key key;
    int64_t pixels = 0;
    int copy = -1;
  };

  static size_t SlotOf(const Key& key);
  // Makes room for `texels` more texels and a free copy by dropping the least recently used
  // copies; the free copy to make the new one in.
  int MakeRoom(int64_t texels);
  void Make(Copy& copy, const TexelView& texture, const Key& key);

  std::array<Entry, 256> entries_;  // by the key's hash
  std::array<Copy, 32> copies_;
  int64_t keptTexels_ = 0;
  uint64_t clock_ = 0;
};

}  // namespace d3d8
