// The running program's folder in the web build: the current folder, as the module has no file
// of its own to be found through (platform/win/Windows.h).
#include <filesystem>
#include <system_error>

#include "platform/win/Windows.h"

namespace win {

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

}  // namespace win
