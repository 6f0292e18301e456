// The skeleton backend (see TemplateBackend.cpp); a new backend declares its maker the same way.
#pragma once

#include <memory>

#include "platform/win/WindowBackend.h"

namespace win {

std::unique_ptr<WindowBackend> MakeTemplateBackend();

}  // namespace win
