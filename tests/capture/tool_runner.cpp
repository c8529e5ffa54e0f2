/*
 * Builds one shell command line, runs it to its end with both output streams sent to files in a
 * scratch directory, and reads those files into the result. Each argument is quoted, so the shell
 * passes it on literally, but the environment text is not, so that its variables expand. The
 * scratch directory goes when the run returns.
 */
#include "capture/tool_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {
std::string Quote(const std::string& s) {
  std::string q = "'";
  // A quote cannot stand inside single quotes, so it closes them, adds an escaped one and reopens:
  // a'b becomes 'a'\''b'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

ToolRun RunCaptureTool(const std::vector<std::string>& args, const std::string& environment) {
  const ScratchDir logs;
  std::string command = environment + " " + Quote(std::string(INTRO_BINARY_DIR) + "/bin/intro-capture");
  for (const auto& a : args) command += " " + Quote(a);
  command += " >" + Quote(logs / "out") + " 2>" + Quote(logs / "err");
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto out = ReadFile(logs / "out"), err = ReadFile(logs / "err");
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  return run;
}

ScratchDir::ScratchDir() {
  static int count = 0;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id separates test programs running at once; the count separates directories within
  // one.
  path_ = fs::temp_directory_path() / ("capture-" + std::to_string(::getpid()) + "-" +
                                       (test ? std::string(test->name()) : "x") + "-" + std::to_string(++count));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() { fs::remove_all(path_); }
