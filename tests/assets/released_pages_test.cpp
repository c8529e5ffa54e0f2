// The pages of the compiled-in files: a stream reads their bytes from the program's file, so none
// of their pages come into the process; pages that did come in (the memory read directly) can be
// let go once read through, and the bytes read again are still the file's; memory that is not
// the program's read-only data is never read from the file, nor let go.
#include <gtest/gtest.h>

#ifdef INTRO_HAVE_ASSETS_DATA
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "assets/embedded_files.h"
#include "assets/stream.h"
#include "harness/asset_file.h"
#include "sound/ogg_loader.h"
#include "support/file_pages.h"

namespace {

// Resident kilobytes of the mapping that holds `address` (/proc/self/smaps), -1 when not found.
long ResidentKbOfMappingAt(const void* address) {
  FILE* smaps = std::fopen("/proc/self/smaps", "r");
  if (!smaps) return -1;
  const auto at = reinterpret_cast<unsigned long>(address);
  char line[512];
  bool inside = false;
  long kb = -1;
  while (std::fgets(line, sizeof line, smaps)) {
    unsigned long begin = 0, end = 0;
    if (std::sscanf(line, "%lx-%lx", &begin, &end) == 2) {
      inside = at >= begin && at < end;  // the line that opens a mapping
    } else if (inside && std::sscanf(line, "Rss: %ld kB", &kb) == 1) {
      break;
    }
  }
  std::fclose(smaps);
  return kb;
}

// Bytes of [begin, end) mapped into this process now (/proc/self/pagemap), -1 when unreadable.
long MappedBytes(const void* begin, const void* end) {
  const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (pagemap < 0) return -1;
  const long page = sysconf(_SC_PAGESIZE);
  long bytes = 0;
  for (auto at = reinterpret_cast<uintptr_t>(begin) / page; at * page < reinterpret_cast<uintptr_t>(end); ++at) {
    uint64_t entry = 0;
    if (pread(pagemap, &entry, sizeof entry, static_cast<off_t>(at * sizeof entry)) != sizeof entry) {
      bytes = -1;
      break;
    }
    if (entry >> 63) bytes += page;  // present
  }
  close(pagemap);
  return bytes;
}

// True when this process was started by naming the dynamic loader, which /proc/self/exe then is.
bool StartedThroughTheLoader() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 && std::string(path).find("/ld-linux") != std::string::npos;
}

std::vector<uint8_t> ReadAll(TStream& stream) {
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
  stream.Seek(0);
  stream.ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// At most this much of a file may come into memory while it is read from the program's file: a
// touch of the program's other data beside it maps the pages around that touch, cached pages of
// the file among them (reading the memory itself would map all of the file).
constexpr long kBesideATouch = 64 * 1024;

// Every compiled-in file read through its stream gives the file's bytes, and brings none of its
// pages into memory.
TEST(CompiledFileReads, TheBytesComeFromTheProgramFileWithoutMappingThem) {
  for (const CompiledFile& file : CompiledFiles()) RegisterEmbeddedFile(file.name, file.data, file.size);
  StartStreamModule();
  const bool fromTheFile = !StartedThroughTheLoader();
  for (const CompiledFile& file : CompiledFiles()) {
    SCOPED_TRACE(file.name);
    const std::vector<uint8_t> disk = FileBytes(file.name);
    // Whatever came in with neighbouring data goes first; only the inner pages can.
    DropFilePages(file.data, file.data + file.size);
    const long before = MappedBytes(file.data, file.data + file.size);
    auto stream = OpenReadStream(std::string("incbin::") + file.name);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(ReadAll(*stream), disk);
    uint8_t first = 0;
    EXPECT_EQ(ReadProgramData(file.data, &first, 1), fromTheFile);
    if (fromTheFile) {
      EXPECT_LE(MappedBytes(file.data, file.data + file.size) - before, kBesideATouch) << "of " << file.size;
    }
  }
  // The decoder reads through the same stream.
  const CompiledFile& music = CompiledFiles()[0];
  DropFilePages(music.data, music.data + music.size);
  const long before = MappedBytes(music.data, music.data + music.size);
  auto stream = OpenReadStream(std::string("incbin::eggi2.ogg"));
  ASSERT_NE(DecodeOggSample(*stream, 1), nullptr);
  if (fromTheFile) {
    EXPECT_LE(MappedBytes(music.data, music.data + music.size) - before, kBesideATouch);
  }
}

// The program's read-only data are read from the file; anything else is refused, and left to
// be read from memory.
TEST(CompiledFileReads, OnlyTheProgramsReadOnlyDataAreReadFromItsFile) {
  if (StartedThroughTheLoader()) GTEST_SKIP() << "the program's file cannot be opened when the loader was named";
  static const char text[] = "bytes the program only reads";
  static char written[64] = "bytes the program writes";
  std::vector<char> heap(64, 'h');
  char got[sizeof text] = {};
  ASSERT_TRUE(ReadProgramData(text, got, sizeof text));
  EXPECT_STREQ(got, text);
  EXPECT_FALSE(ReadProgramData(written, got, 8));
  EXPECT_FALSE(ReadProgramData(heap.data(), got, 8));
  EXPECT_FALSE(ReadProgramData(&got, got, 8));  // the stack
  // A range that runs past the end of the read-only data (half the address space long).
  EXPECT_FALSE(ReadProgramData(text, got, static_cast<size_t>(-1) / 2));
  const CompiledFile& last = CompiledFiles().back();
  std::vector<uint8_t> bytes(static_cast<size_t>(last.size));
  ASSERT_TRUE(ReadProgramData(last.data, bytes.data(), bytes.size()));
  EXPECT_EQ(bytes, FileBytes(last.name));
}

// Pages that were mapped, because the memory itself was read, go once the stream is told so.
TEST(ReleasedPages, TheMusicFilesPagesGoAndItsBytesComeBackFromTheProgramFile) {
  for (const CompiledFile& file : CompiledFiles()) RegisterEmbeddedFile(file.name, file.data, file.size);
  StartStreamModule();
  const std::vector<uint8_t> disk = FileBytes("eggi2.ogg");
  const uint8_t* data = EmbeddedFileData("eggi2.ogg");
  ASSERT_NE(data, nullptr);

  auto stream = OpenReadStream(std::string("incbin::eggi2.ogg"));
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(std::vector<uint8_t>(data, data + disk.size()), disk);
  const long readKb = ResidentKbOfMappingAt(data);
  stream->ReleaseRange(0, stream->Size());
  const long releasedKb = ResidentKbOfMappingAt(data);
  // All but the two pages it shares with its neighbours (1.7 MB of the file's 1.78 MB).
  EXPECT_GE(readKb - releasedKb, static_cast<long>(disk.size() / 1024) - 8) << readKb << " kB, then " << releasedKb;

  // A second reader, and the first once more, read the file's bytes.
  auto again = OpenReadStream(std::string("incbin::eggi2.ogg"));
  EXPECT_EQ(ReadAll(*again), disk);
  stream->ReleaseRange(1000, 900000);
  EXPECT_EQ(ReadAll(*stream), disk);
}

// Read from memory (where the program's file cannot be read), a fault maps the pages around the
// one read too (on newer kernels the whole large folio), so pages behind and ahead of the two
// decoders come back after they were released: once the decode is over, next to none of the file
// may stay mapped (before, a quarter to over half of it did).
TEST(ReleasedPages, NextToNothingOfTheMusicFileStaysMappedAfterItsDecode) {
  for (const CompiledFile& file : CompiledFiles()) RegisterEmbeddedFile(file.name, file.data, file.size);
  StartStreamModule();
  const uint8_t* ogg = EmbeddedFileData("eggi2.ogg");
  const int32_t oggSize = EmbeddedFileSize("eggi2.ogg");
  ASSERT_NE(ogg, nullptr);
  auto stream = OpenReadStream(std::string("incbin::eggi2.ogg"));
  ASSERT_NE(stream, nullptr);
  ASSERT_NE(DecodeOggSample(*stream, 2), nullptr);
  EXPECT_LE(MappedBytes(ogg, ogg + oggSize), oggSize / 10) << "of " << oggSize << " bytes";
}

TEST(ReleasedPages, MemoryThatIsNotAReadOnlyFileMappingIsLeftAlone) {
  static uint8_t written[5 * 4096];  // the program's own writable data
  std::memset(written, 0x5A, sizeof written);
  std::vector<uint8_t> heap(5 * 4096, 0xA5);
  struct Case {
    const char* what;
    uint8_t* bytes;
    size_t size;
    uint8_t fill;
  } cases[] = {{"writable data", written, sizeof written, 0x5A}, {"the heap", heap.data(), heap.size(), 0xA5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DropFilePages(c.bytes, c.bytes + c.size));
    auto stream = TRamStream::Create(c.bytes, static_cast<int32_t>(c.size), 1, 0);
    stream->ReleaseRange(0, stream->Size());
    EXPECT_EQ(std::count(c.bytes, c.bytes + c.size, c.fill), static_cast<ptrdiff_t>(c.size));
  }
  // Out of range and empty requests are harmless.
  auto stream = TRamStream::Create(heap.data(), static_cast<int32_t>(heap.size()), 1, 0);
  stream->ReleaseRange(-100, 1 << 30);
  stream->ReleaseRange(50, 10);
  EXPECT_EQ(heap[0], 0xA5);
}

}  // namespace
#endif
