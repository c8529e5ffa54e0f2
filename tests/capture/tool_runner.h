#pragma once
// Runs the intro-capture program as a separate process, for the tests that look at its exit
// code and the files it leaves.
#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
  int exitCode = -1;
  std::string out, err;
};

// `environment` is put before the command, e.g. "PATH=/x:$PATH".
ToolRun RunCaptureTool(const std::vector<std::string>& args, const std::string& environment = "");

std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

// A fresh empty directory for one test, removed with it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};
