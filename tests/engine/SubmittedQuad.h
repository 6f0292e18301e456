// Reads back what a draw handed to the device, for tests of what the components submit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/screen/KelvoVertex.h"

// The first Count vertices of the vertex buffer bound as stream 0.
inline std::vector<TKelvoVertex> StreamContents(IDirect3DDevice8* Device, size_t Count) {
  TComRef<IDirect3DVertexBuffer8> buffer;
  UINT stride = 0;
  Device->GetStreamSource(0, &buffer, &stride);
  std::vector<TKelvoVertex> vertices(Count);
  const auto bytes = UINT(Count * sizeof(TKelvoVertex));
  BYTE* data = nullptr;
  if (!buffer || FAILED(buffer->Lock(0, bytes, &data, D3DLOCK_READONLY))) {
    ADD_FAILURE() << "no vertex buffer to read";
    return vertices;
  }
  std::memcpy(vertices.data(), data, bytes);
  buffer->Unlock();
  return vertices;
}

// The four vertices last put into the vertex buffer bound as stream 0.
inline std::array<TKelvoVertex, 4> SubmittedQuad(IDirect3DDevice8* Device) {
  const std::vector<TKelvoVertex> stream = StreamContents(Device, 4);
  std::array<TKelvoVertex, 4> quad{};
  std::copy(stream.begin(), stream.end(), quad.begin());
  return quad;
}
