#include "support/file_pages.h"

#ifdef __linux__
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {
// A segment of the program that is only ever read: its bytes in memory are the file's bytes.
struct Segment {
  uintptr_t begin, end;
  off_t offset;  // in the program's file
};

// Where the program's read-only segments lie in memory (from the program headers the loader
// mapped, so known even where the file cannot be opened), and the program's own file, opened
// once. The file stays open for the life of the process: closed at exit, its descriptor could
// be reused under a reader that still runs.
class ProgramFile {
 public:
  static ProgramFile& Instance() {
    static ProgramFile file;
    return file;
  }
  ProgramFile(const ProgramFile&) = delete;
  ProgramFile& operator=(const ProgramFile&) = delete;

  // Whether [begin, end) lies inside one of the segments.
  bool Holds(uintptr_t begin, uintptr_t end) const {
    for (const Segment& s : _segments) {
      if (begin >= s.begin && end <= s.end) return true;
    }
    return false;
  }

  bool Read(const void* at, void* buf, size_t count) const {
    const auto begin = reinterpret_cast<uintptr_t>(at);
    if (_fd < 0 || count > UINTPTR_MAX - begin) return false;
    for (const Segment& s : _segments) {
      if (begin < s.begin || begin + count > s.end) continue;
      auto* out = static_cast<char*>(buf);
      off_t offset = s.offset + static_cast<off_t>(begin - s.begin);
      for (size_t left = count; left > 0;) {
        const ssize_t got = pread(_fd, out, left, offset);
        if (got <= 0) return false;
        out += got, offset += got, left -= static_cast<size_t>(got);
      }
      return true;
    }
    return false;
  }

 private:
  ProgramFile() {
    // The first object the dynamic loader lists is the program itself.
    dl_iterate_phdr([](dl_phdr_info* info, size_t, void* self) { return static_cast<ProgramFile*>(self)->Take(*info); },
                    this);
  }

  int Take(const dl_phdr_info& info) {
    for (const ElfW(Phdr)& h : std::span(info.dlpi_phdr, info.dlpi_phnum)) {
      // Readable only: never written, not even by the loader's relocations.
      if (h.p_type != PT_LOAD || h.p_flags != PF_R) continue;
      const uintptr_t begin = info.dlpi_addr + h.p_vaddr;
      _segments.push_back({begin, begin + h.p_filesz, static_cast<off_t>(h.p_offset)});
    }
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    // /proc/self/exe is the loader when the program was started through it: the file is the
    // program's only if its program headers are the ones the loader mapped.
    ElfW(Ehdr) header{};
    std::vector<ElfW(Phdr)> headers(info.dlpi_phnum);
    const size_t bytes = headers.size() * sizeof(ElfW(Phdr));
    if (pread(fd, &header, sizeof header, 0) != ssize_t(sizeof header) || header.e_phnum != info.dlpi_phnum ||
        header.e_phentsize != sizeof(ElfW(Phdr)) ||
        pread(fd, headers.data(), bytes, static_cast<off_t>(header.e_phoff)) != ssize_t(bytes) ||
        std::memcmp(headers.data(), info.dlpi_phdr, bytes) != 0) {
      close(fd);
      return 1;
    }
    _fd = fd;
    return 1;
  }

  int _fd = -1;
  std::vector<Segment> _segments;
};
}  // namespace

bool ReadProgramData(const void* at, void* buf, size_t count) { return ProgramFile::Instance().Read(at, buf, count); }

bool DropFilePages(const void* begin, const void* end) {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
  const uintptr_t last = reinterpret_cast<uintptr_t>(end) / page * page;
  if (last <= first || !ProgramFile::Instance().Holds(first, last)) return false;
  return madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0;
}

#else

bool ReadProgramData(const void*, void*, size_t) { return false; }
bool DropFilePages(const void*, const void*) { return false; }

#endif
