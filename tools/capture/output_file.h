#pragma once
// A file that appears under its name only when it is complete. Bytes go to "<name>.part" beside
// it; Close() checks that they all got there, Publish() renames the file over the name (so that
// several outputs can all be closed before any is published), Commit() does both. Destroyed before Commit(), the partial
// file is removed. A name that already exists as something other than a regular file (a device
// such as /dev/null or /dev/full, a pipe) is written directly, since renaming over it would
// replace it. Every failure throws CaptureError naming the path and the system's reason; a file
// that only helps make another output (a log, a part of a video) names that output first, since
// that is the name the user gave.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

struct CaptureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const void* data, size_t bytes) = 0;
  // Throws when the bytes did not all reach their place.
  virtual void Close() = 0;
  // Puts the closed output under its name.
  virtual void Publish() = 0;
  void Commit() {
    Close();
    Publish();
  }
};

class OutputFile : public ByteSink {
 public:
  // `helps`: the output this file is a helper of, if any.
  explicit OutputFile(std::string path, std::string helps = {});
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, size_t bytes) override;
  // Whether WriteAt works (a regular file, not a device or a pipe).
  bool Seekable() const { return viaTemporary_; }
  void WriteAt(uint64_t offset, const void* data, size_t bytes);
  void Close() override;
  void Publish() override;

  const std::string& Path() const { return path_; }
  // The name failures give: the path, or "OUTPUT (its helper file PATH)".
  std::string Named() const;
  // Where the bytes go until Publish(): "<name>.part", or the name itself for a device or a pipe.
  const std::string& WritingPath() const { return writing_; }

 private:
  std::string path_, helps_, writing_;
  int fd_ = -1;
  bool viaTemporary_ = true;
  bool published_ = false;

  [[noreturn]] void Fail(const std::string& what, int error);
};

// Writes a whole file through OutputFile.
void WriteWholeFile(const std::string& path, const void* data, size_t bytes, const std::string& helps = {});
