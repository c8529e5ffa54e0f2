#include "support/file_pages.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
struct Range {
  uintptr_t begin, end;
};

// The read-only private mappings of files, read once from /proc/self/maps (the program's own
// file is mapped before main and never moves).
class ReadOnlyFileMappings {
 public:
  bool Contain(uintptr_t begin, uintptr_t end) {
    std::lock_guard lock(_mutex);
    if (!_read) Read();
    for (const Range& r : _ranges) {
      if (begin >= r.begin && end <= r.end) return true;
    }
    return false;
  }

 private:
  void Read() {
    _read = true;
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
      uintptr_t begin = 0, end = 0;
      char perms[5] = {};
      unsigned long long offset = 0, inode = 0;
      unsigned major = 0, minor = 0;
      if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s %llx %x:%x %llu", &begin, &end, perms, &offset, &major,
                      &minor, &inode) != 7)
        continue;
      // Readable, not writable, private, and backed by a file.
      if (perms[0] == 'r' && perms[1] == '-' && perms[3] == 'p' && inode != 0) _ranges.push_back({begin, end});
    }
    std::fclose(maps);
  }

  std::mutex _mutex;
  bool _read = false;
  std::vector<Range> _ranges;
};
}  // namespace

bool DropFilePages(const void* begin, const void* end) {
  static ReadOnlyFileMappings mappings;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
  const uintptr_t last = reinterpret_cast<uintptr_t>(end) / page * page;
  if (last <= first || !mappings.Contain(first, last)) return false;
  return madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0;
}

#else

bool DropFilePages(const void*, const void*) { return false; }

#endif
