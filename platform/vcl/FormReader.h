// The reader of text form data: `object Name: TClass ... end` blocks holding `Name = value`
// lines (integers, numbers, strings, identifiers, sets, {hex} binary data, <item ... end>
// collections, (lists)) and nested objects.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/vcl/Rtti.h"

// Parses form data into its tree. Malformed data throws EReadError naming the source and line.
TStoredObject ParseFormData(std::span<const uint8_t> Data, const std::string& SourceName);

// Reads form data into Root: the root's properties, then its components, created in stored
// order with Root as owner, each property written through its writer in stored order; then the
// references between components and to Root's methods are resolved and every component is told
// it was loaded. Errors throw EReadError naming the source, the line and the property.
void ReadComponentData(TComponent& Root, std::span<const uint8_t> Data,
                       const std::string& SourceName);
