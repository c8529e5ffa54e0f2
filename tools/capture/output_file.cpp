/*
 * Writes bytes to a file descriptor and moves the result into place at the end. The constructor
 * chooses between a temporary file and direct writing, and that choice governs seeking, renaming
 * and cleanup. Write() must come before Close(), and Publish() closes first if that has not been
 * done.
 */
#include "tools/capture/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

OutputFile::OutputFile(std::string path, std::string helps) : path_(std::move(path)), helps_(std::move(helps)) {
  if (path_.empty()) throw CaptureError("an output path is empty");
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) throw CaptureError("cannot write " + Named() + ": it is a directory");
    // A failed stat, as for a new name, leaves the default true, so the file goes through the
    // temporary.
    viaTemporary_ = S_ISREG(info.st_mode);
  }
  writing_ = viaTemporary_ ? path_ + ".part" : path_;
  const int flags = viaTemporary_ ? O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC : O_WRONLY | O_CLOEXEC;
  fd_ = ::open(writing_.c_str(), flags, 0644);
  if (fd_ < 0) Fail("cannot write " + Named(), errno);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!published_ && viaTemporary_) ::unlink(writing_.c_str());
}

std::string OutputFile::Named() const {
  return helps_.empty() ? path_ : helps_ + " (its helper file " + path_ + ")";
}

void OutputFile::Fail(const std::string& what, int error) {
  throw CaptureError(what + ": " + std::strerror(error));
}

void OutputFile::Write(const void* data, size_t bytes) {
  if (fd_ < 0) throw CaptureError("cannot write " + Named() + ": already closed");
  const auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(fd_, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    // A write() that returns 0 sets no errno, so it is reported as a full disk rather than with a
    // stale reason.
    if (n <= 0) Fail("cannot write " + Named(), n < 0 ? errno : ENOSPC);
    // A call may take only part: of 10 bytes with 4 taken, the loop goes on with the last 6.
    p += n;
    bytes -= size_t(n);
  }
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t bytes) {
  if (!viaTemporary_) throw CaptureError("cannot write " + Named() + ": not a regular file, cannot go back in it");
  // The current position is kept and restored, so later Write() calls continue from there instead
  // of after the patch.
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  if (end < 0 || ::lseek(fd_, off_t(offset), SEEK_SET) < 0) Fail("cannot write " + Named(), errno);
  Write(data, bytes);
  if (::lseek(fd_, end, SEEK_SET) < 0) Fail("cannot write " + Named(), errno);
}

void OutputFile::Close() {
  if (fd_ < 0) return;
  // Some file systems report a full disk only when the file is closed.
  const int closed = ::close(fd_);
  // Cleared before the throw, so the destructor does not close the same descriptor number again.
  fd_ = -1;
  if (closed != 0) Fail("cannot write " + Named(), errno);
}

void OutputFile::Publish() {
  if (published_) return;
  Close();
  if (viaTemporary_ && std::rename(writing_.c_str(), path_.c_str()) != 0) Fail("cannot write " + Named(), errno);
  published_ = true;
}

void WriteWholeFile(const std::string& path, const void* data, size_t bytes, const std::string& helps) {
  OutputFile file(path, helps);
  file.Write(data, bytes);
  file.Commit();
}
