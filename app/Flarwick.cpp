// The program entry: the command line, the application, its one form, and the message loop.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Unit1.h"

namespace {

// The name the program was started by, for its messages.
std::string ProgramName(const char* Argv0) {
  if (!Argv0 || !*Argv0) return "flarwick";
  const char* slash = std::strrchr(Argv0, '/');
  return slash ? slash + 1 : Argv0;
}

void PrintUsage(const std::string& Program) {
  std::printf(
      "Usage: %s [--help] [--version]\n"
      "Shows the demo: a torch crossing a darkened castle hall. It opens a window when there\n"
      "is a display and runs headless otherwise, until the window is closed or the program\n"
      "gets SIGINT or SIGTERM.\n"
      "\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n",
      Program.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
  // The demo takes no arguments; anything given is answered before a window is made.
  if (argc > 1) {
    const std::string option = argv[1];
    if (option == "--help" || option == "-h") {
      PrintUsage(program);
      return 0;
    }
    if (option == "--version") {
      std::printf("%s %s\n", program.c_str(), KELVO_VERSION);  // the project's version
      return 0;
    }
    const char* what = option.starts_with("-") ? "unknown option" : "unexpected argument";
    std::fprintf(stderr, "%s: %s '%s'\nTry '%s --help'.\n", program.c_str(), what, option.c_str(),
                 program.c_str());
    return 2;
  }

  return RunApplication("Flarwick", Form1);
}
