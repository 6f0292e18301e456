// The running program's folder, from the link /proc keeps to the program's file.
#include <filesystem>
#include <system_error>

#include "platform/win/Windows.h"

namespace win {

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

}  // namespace win
