// Reads back the quad a draw handed to the device, for tests of what the engine submits.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/screen/KelvoVertex.h"

// The four vertices last put into the vertex buffer bound as stream 0.
inline std::array<TKelvoVertex, 4> SubmittedQuad(IDirect3DDevice8* Device) {
  TComRef<IDirect3DVertexBuffer8> buffer;
  UINT stride = 0;
  Device->GetStreamSource(0, &buffer, &stride);
  std::array<TKelvoVertex, 4> quad{};
  BYTE* data = nullptr;
  if (!buffer || FAILED(buffer->Lock(0, sizeof quad, &data, D3DLOCK_READONLY))) {
    ADD_FAILURE() << "no vertex buffer to read";
    return quad;
  }
  std::memcpy(quad.data(), data, sizeof quad);
  buffer->Unlock();
  return quad;
}
