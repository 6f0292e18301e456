// Tinted texture copies.
#include "platform/d3d8/TintCache.h"

#include <algorithm>
#include <cstddef>

#include "platform/d3d8/RasterMath.h"

namespace d3d8 {

namespace {
// No copy of textures larger than this many texels (4 MB), and no more texels than this in
// all copies together (16 MB).
constexpr int64_t kLargestCopy = int64_t{1} << 20;
constexpr int64_t kBudget = int64_t{1} << 22;
}  // namespace

size_t TintCache::SlotOf(const Key& key) {
  const uint64_t h = key.serial * 0x9E3779B97F4A7C15u ^ key.version * 0xC2B2AE3D27D4EB4Fu ^
                     (uint64_t{key.factor} << 1 | key.premultiplied) * 0x165667B19E3779F9u;
  return static_cast<size_t>(h >> 56);
}

const uint32_t* TintCache::Find(const TexelView& texture, uint32_t factor, bool premultiplied,
                                int64_t pixels) {
  const Key key{texture.serial, texture.version, factor, premultiplied};
  ++clock_;
  Entry& entry = entries_[SlotOf(key)];
  if (entry.key != key) entry = {key};
  // The copy may have been dropped for room and made again for another key since.
  if (entry.copy >= 0 && copies_[size_t(entry.copy)].key == key) {
    Copy& copy = copies_[size_t(entry.copy)];
    copy.lastUse = clock_;
    return copy.texels.data();
  }
  const int64_t size = int64_t{texture.pitch} * texture.height;
  if (size > kLargestCopy) return nullptr;
  entry.pixels += pixels;
  if (entry.pixels < size) return nullptr;
  entry.pixels = 0;
  entry.copy = MakeRoom(size);
  Copy& copy = copies_[size_t(entry.copy)];
  Make(copy, texture, key);
  return copy.texels.data();
}

int TintCache::MakeRoom(int64_t texels) {
  const auto empty = [](const Copy& copy) { return copy.texels.empty(); };
  // Empty copies rank as the newest, so the oldest kept copy goes first.
  const auto olderKept = [&](const Copy& a, const Copy& b) {
    return (empty(a) ? UINT64_MAX : a.lastUse) < (empty(b) ? UINT64_MAX : b.lastUse);
  };
  while (keptTexels_ + texels > kBudget || std::none_of(copies_.begin(), copies_.end(), empty)) {
    Copy& oldest = *std::min_element(copies_.begin(), copies_.end(), olderKept);
    keptTexels_ -= int64_t(oldest.texels.size());
    oldest = {};
  }
  return static_cast<int>(std::find_if(copies_.begin(), copies_.end(), empty) - copies_.begin());
}

void TintCache::Make(Copy& copy, const TexelView& texture, const Key& key) {
  copy.key = key;
  copy.lastUse = clock_;
  copy.texels.resize(static_cast<size_t>(texture.pitch) * texture.height);
  keptTexels_ += int64_t(copy.texels.size());
  for (size_t k = 0; k < copy.texels.size(); ++k) {
    const uint32_t tinted = ModulatePixel(texture.texels[k] | texture.alphaOr, key.factor);
    copy.texels[k] = key.premultiplied
                         ? ModulatePixel(tinted, (tinted >> 24) * 0x00010101u | 0xFF000000u)
                         : tinted;
  }
}

}  // namespace d3d8
