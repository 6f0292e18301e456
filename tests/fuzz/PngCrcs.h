// Mutated PNG files almost always fail their chunk checksums, which stops decoding at the first
// damaged chunk. The PNG fuzz targets also try each input with every checksum made right, so
// that mutations of the chunks' contents reach the decoder.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Rewrites the CRC of every whole chunk of the PNG file starting at `start`; false when every
// CRC was right already.
inline bool RepairPngCrcs(std::vector<uint8_t>& Bytes, size_t Start) {
  constexpr size_t kSignature = 8, kFraming = 12;
  bool changed = false;
  for (size_t at = Start + kSignature; at <= Bytes.size() && Bytes.size() - at >= kFraming;) {
    const uint32_t length = uint32_t(Bytes[at]) << 24 | uint32_t(Bytes[at + 1]) << 16 |
                            uint32_t(Bytes[at + 2]) << 8 | Bytes[at + 3];
    if (length > Bytes.size() - at - kFraming) break;
    const uint32_t crc = uint32_t(crc32(0, &Bytes[at + 4], 4 + length));
    uint8_t* stored = &Bytes[at + 8 + length];
    for (int i = 0; i < 4; ++i) {
      const auto byte = uint8_t(crc >> (24 - 8 * i));
      changed = changed || stored[i] != byte;
      stored[i] = byte;
    }
    at += kFraming + length;
  }
  return changed;
}
