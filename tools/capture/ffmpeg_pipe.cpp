/*
 * Runs ffmpeg as a child process, feeds it through a pipe when asked, and turns its failures into
 * CaptureError with a reason taken from its log. The constructor starts the child, Write sends
 * data, and Finish closes the pipe and checks the exit status. If Finish is never reached, the
 * destructor terminates the child. fd_ and child_ hold what is still open or running, and go back
 * to -1 once closed or reaped.
 */
#include "tools/capture/ffmpeg_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/capture/output_file.h"

extern char** environ;

bool FfmpegInstalled() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry stands for the current directory.
    const std::string candidate = (dir.empty() ? "." : dir) + "/ffmpeg";
    struct stat info {};
    // Directories can carry the execute bit too, so the file type is checked as well.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

namespace {
// What went wrong, from what ffmpeg logged after `from`: its first error, which says why (the
// lines after it say what failed in consequence); else its last line.
std::string Reason(const std::string& logPath, off_t from) {
  std::ifstream log(logPath);
  log.seekg(from);
  std::string line, last;
  while (std::getline(log, line)) {
    // A carriage return overwrites the line on a terminal, so only the text after the last one
    // counts.
    if (const size_t cr = line.rfind('\r'); cr != std::string::npos) line.erase(0, cr + 1);
    for (const char* level : {"[error]", "[fatal]", "[panic]"}) {
      if (const size_t at = line.find(level); at != std::string::npos) {
        // A line such as "[mp4] [error] Disk full" yields "Disk full".
        std::string reason = line.substr(at + std::strlen(level));
        while (!reason.empty() && (reason.front() == ' ' || reason.front() == ':')) reason.erase(0, 1);
        return reason;
      }
    }
    if (!line.empty()) last = line;
  }
  return last;
}
}  // namespace

FfmpegProcess::FfmpegProcess(std::vector<std::string> args, const std::string& logPath, bool pipeInput,
                             std::string what)
    : logPath_(logPath), what_(std::move(what)) {
  if (!FfmpegInstalled()) throw CaptureError("cannot write " + what_ + ": ffmpeg is not installed");
  // Each line of the log says how much it matters ("[error] ..."), so that the reason can be found.
  args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-nostats", "-nostdin", "-loglevel", "level+info", "-y"});
  // These pointers refer to the strings in args, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) throw CaptureError("cannot write " + what_ + " (its helper file " + logPath + "): " + std::strerror(errno));
  // The log is appended to, so this offset keeps Reason from quoting an earlier run's error.
  logStart_ = std::max<off_t>(::lseek(log, 0, SEEK_END), 0);
  int fds[2] = {-1, -1};
  // Close-on-exec keeps the write end out of the child. Otherwise ffmpeg would hold its own input
  // open and never see its end.
  if (pipeInput && ::pipe2(fds, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(log);
    throw CaptureError("cannot write " + what_ + ": cannot start ffmpeg: " + std::string(std::strerror(error)));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipeInput)
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, log, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
  // In a process group of its own, so that Ctrl-C reaches this program alone, which then stops
  // ffmpeg and removes what it had not finished.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned = posix_spawnp(&child_, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(log);
  if (pipeInput) {
    ::close(fds[0]);
    fd_ = fds[1];
  }
  // posix_spawnp returns the error number directly, so errno is not consulted.
  if (spawned != 0) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    child_ = -1;
    throw CaptureError("cannot write " + what_ + ": cannot start ffmpeg: " + std::string(std::strerror(spawned)));
  }
  // A dead ffmpeg must show as a failed write, not end this process.
  ::signal(SIGPIPE, SIG_IGN);
}

FfmpegProcess::~FfmpegProcess() {
  if (fd_ >= 0) ::close(fd_);
  if (child_ > 0) {
    ::kill(child_, SIGTERM);
    Wait();
  }
}

// Clearing child_ ensures the process is reaped once and its number, which the system may reuse,
// is never signalled later.
int FfmpegProcess::Wait() {
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  return status;
}

void FfmpegProcess::Failed(const std::string& how) const {
  const std::string reason = Reason(logPath_, logStart_);
  throw CaptureError("cannot write " + what_ + ": " + how + (reason.empty() ? "" : ": " + reason) + " (see " +
                     logPath_ + ")");
}

void FfmpegProcess::Write(const void* data, size_t bytes) {
  if (fd_ < 0) throw CaptureError("cannot write " + what_ + ": ffmpeg's input is closed");
  const auto* p = static_cast<const uint8_t*>(data);
  // A pipe may take only part of the data, so the rest is offered again until none is left.
  while (bytes > 0) {
    const ssize_t n = ::write(fd_, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // ffmpeg has gone: its end says why.
      ::close(fd_);
      fd_ = -1;
      Wait();
      Failed("ffmpeg stopped reading");
    }
    p += n;
    bytes -= size_t(n);
  }
}

void FfmpegProcess::Finish() {
  // Closing the pipe is what tells ffmpeg that the input is complete. It must come before Wait, or
  // each process would wait for the other.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Already reaped, so a second call does nothing.
  if (child_ < 0) return;
  const int status = Wait();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  Failed(WIFEXITED(status) ? "ffmpeg failed" : "ffmpeg was stopped");
}
