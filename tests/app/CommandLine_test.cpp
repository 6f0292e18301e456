// The program's command line, run as the real program: --help and --version answer and end, a
// wrong argument is refused with exit code 2, and the headless notice names the program as it
// was started.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/ScratchFolder.h"

namespace {

// Each test starts the program in a child process through RunProgram, which gathers its output and
// exit code in a TRun for the test to compare. ReadAll drains a pipe to its end or only up to a
// marker. The marker serves a program that would keep running: it is signalled once the awaited
// text has appeared.
struct TRun {
  int exitCode = -1;  // -1 when it did not exit by itself
  std::string out, err;
};

// The whole text is searched after each read, so an Until split across two chunks is still found,
// and the result may run on past it. With Until empty, reading stops only at end of file or on an
// error.
std::string ReadAll(int Fd, const std::string& Until = {}) {
  std::string text;
  char chunk[4096];
  ssize_t n;
  while ((Until.empty() || text.find(Until) == std::string::npos) &&
         (n = read(Fd, chunk, sizeof chunk)) > 0)
    text.append(chunk, size_t(n));
  return text;
}

// Runs Program with Args and no display. With StopAfter, sends SIGTERM once stderr shows it.
TRun RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                const std::string& StopAfter = {}) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    // Done in the child only, so the test process keeps its own display settings.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<char*> argv{const_cast<char*>(Program.c_str())};
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(Program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and the test sees exit code 127.
    _exit(127);
  }
  // While the parent holds a write end open, its own reads never reach end of file.
  close(out[1]);
  close(err[1]);
  TRun run;
  if (!StopAfter.empty()) {
    // If the program ends before showing the marker, this returns at end of file. The child has
    // not been waited for yet, so its process id still belongs to it when the signal is sent.
    run.err = ReadAll(err[0], StopAfter);
    kill(child, SIGTERM);
  }
  run.out = ReadAll(out[0]);
  run.err += ReadAll(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal keeps -1, so expecting 0 after SIGTERM means that the program
  // caught it and exited by itself.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
  for (const char* option : {"--help", "-h"}) {
    const TRun run = RunProgram(FLARWICK_PROGRAM, {option});
    EXPECT_EQ(run.exitCode, 0) << option;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.out.rfind("Usage: flarwick ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "") << "started the demo: " << run.err;
  }
  const TRun version = RunProgram(FLARWICK_PROGRAM, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("flarwick ", 0), 0u) << version.out;
  EXPECT_EQ(version.err, "");
}

TEST(CommandLine, AWrongArgumentIsRefusedWithExitCodeTwo) {
  struct Case {
    const char* argument;
    const char* said;
  };
  for (const Case& c : {Case{"--frames", "flarwick: unknown option '--frames'"},
                        Case{"-x", "flarwick: unknown option '-x'"},
                        Case{"scene.dfm", "flarwick: unexpected argument 'scene.dfm'"}}) {
    const TRun run = RunProgram(FLARWICK_PROGRAM, {c.argument});
    EXPECT_EQ(run.exitCode, 2) << c.argument;
    EXPECT_EQ(run.err.rfind(c.said, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(CommandLine, TheHeadlessNoticeNamesTheProgramAndSigtermEndsItCleanly) {
  namespace fs = std::filesystem;
  const ScratchFolder folder("kelvo-cmdline");
  const fs::path renamed = folder.Path() / "torchlight";
  fs::create_symlink(FLARWICK_PROGRAM, renamed);
  const TRun run = RunProgram(renamed.string(), {}, "running headless\n");
  EXPECT_EQ(run.err.rfind("torchlight: no display found; running headless\n", 0), 0u) << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
