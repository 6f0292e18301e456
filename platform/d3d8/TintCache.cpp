// Tinted texture copies.
#include "platform/d3d8/TintCache.h"

#include <algorithm>
#include <cstddef>

#include "platform/d3d8/RasterMath.h"

namespace d3d8 {

namespace {
// No copy of textures larger than this many texels (4 MB).
constexpr int64_t kLargestCopy = int64_t{1} << 20;
}  // namespace

const uint32_t* TintCache::Find(const TexelView& texture, uint32_t factor, int64_t pixels) {
  const Key key{texture.serial, texture.version, factor};
  ++clock_;
  for (Copy& copy : copies_) {
    if (copy.key == key && !copy.texels.empty()) {
      copy.lastUse = clock_;
      return copy.texels.data();
    }
  }
  const int64_t size = int64_t{texture.pitch} * texture.height;
  if (size > kLargestCopy) return nullptr;
  auto candidate = std::find_if(candidates_.begin(), candidates_.end(),
                                [&](const Candidate& c) { return c.key == key; });
  if (candidate == candidates_.end()) {
    candidate = candidates_.begin() + static_cast<ptrdiff_t>(nextCandidate_);
    nextCandidate_ = (nextCandidate_ + 1) % candidates_.size();
    *candidate = {key, 0};
  }
  candidate->pixels += pixels;
  if (candidate->pixels < size) return nullptr;
  candidate->key = {};
  Copy& oldest =
      *std::min_element(copies_.begin(), copies_.end(),
                        [](const Copy& a, const Copy& b) { return a.lastUse < b.lastUse; });
  Make(oldest, texture, key);
  return oldest.texels.data();
}

void TintCache::Make(Copy& copy, const TexelView& texture, const Key& key) {
  copy.key = key;
  copy.lastUse = clock_;
  copy.texels.resize(static_cast<size_t>(texture.pitch) * texture.height);
  for (size_t k = 0; k < copy.texels.size(); ++k) {
    copy.texels[k] = ModulatePixel(texture.texels[k] | texture.alphaOr, key.factor);
  }
}

}  // namespace d3d8
