#include "tools/capture/ffmpeg_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

bool FfmpegInstalled() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/ffmpeg";
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

FfmpegPipe::FfmpegPipe(const std::string& path, const std::vector<std::string>& inputArguments,
                       const std::string& format)
    : path_(path), writing_(path + ".part") {
  if (!FfmpegInstalled()) throw CaptureError("cannot write " + path_ + ": ffmpeg is not installed");
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
  args.insert(args.end(), inputArguments.begin(), inputArguments.end());
  args.insert(args.end(), {"-i", "-", "-f", format, writing_});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw CaptureError("cannot start ffmpeg: " + std::string(std::strerror(errno)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  const int spawned = posix_spawnp(&child_, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  fd_ = fds[1];
  if (spawned != 0) {
    ::close(fd_);
    fd_ = -1;
    child_ = -1;
    throw CaptureError("cannot start ffmpeg: " + std::string(std::strerror(spawned)));
  }
  // A dead ffmpeg must show as a failed write, not end this process.
  ::signal(SIGPIPE, SIG_IGN);
}

FfmpegPipe::~FfmpegPipe() {
  if (fd_ >= 0) ::close(fd_);
  if (child_ > 0) {
    ::kill(child_, SIGTERM);
    Wait();
  }
  if (!published_) ::unlink(writing_.c_str());
}

int FfmpegPipe::Wait() {
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  return status;
}

void FfmpegPipe::Write(const void* data, size_t bytes) {
  if (fd_ < 0) throw CaptureError("cannot write " + path_ + ": already closed");
  const auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(fd_, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw CaptureError("cannot write " + path_ + ": ffmpeg stopped reading");
    p += n;
    bytes -= size_t(n);
  }
}

void FfmpegPipe::Close() {
  if (closed_) return;
  ::close(fd_);
  fd_ = -1;
  const int status = Wait();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw CaptureError("cannot write " + path_ + ": ffmpeg failed");
  closed_ = true;
}

void FfmpegPipe::Publish() {
  Close();
  if (published_) return;
  if (std::rename(writing_.c_str(), path_.c_str()) != 0)
    throw CaptureError("cannot write " + path_ + ": " + std::strerror(errno));
  published_ = true;
}
