#include <algorithm>
#include <cstring>

#include "assets/embedded_files.h"
#include "assets/stream.h"
#include "support/file_pages.h"

std::shared_ptr<TRamStream> TRamStream::Create(const void* buf, int32_t size, int32_t readable, int32_t writeable) {
  auto stream = std::make_shared<TRamStream>();
  // Without a block there is nothing to read: treat it as empty rather than trusting size.
  stream->_size = (buf && size > 0) ? size : 0;
  stream->_buf = static_cast<uint8_t*>(const_cast<void*>(buf));
  stream->_read = readable;
  stream->_write = writeable;
  return stream;
}

int32_t TRamStream::Seek(int32_t pos) {
  _pos = std::clamp(pos, 0, _size);
  return _pos;
}

// How many of count bytes fit between _pos and the end; computed wide so huge counts cannot overflow.
static int32_t Available(int32_t pos, int32_t size, int32_t count) {
  return static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(size) - pos));
}

int32_t TRamStream::Read(void* buf, int32_t count) {
  if (count <= 0 || !_read) return 0;
  count = Available(_pos, _size, count);
  if (count <= 0) return 0;
  // Bytes of the program's own file (the compiled-in files) come from the file, so that reading
  // them does not bring their pages, and the pages around them, into memory.
  if (!ReadProgramData(_buf + _pos, buf, static_cast<size_t>(count)))
    std::memcpy(buf, _buf + _pos, static_cast<size_t>(count));
  _pos += count;
  return count;
}

int32_t TRamStream::Write(const void* buf, int32_t count) {
  if (count <= 0 || !_write) return 0;
  count = Available(_pos, _size, count);
  if (count <= 0) return 0;
  std::memcpy(_buf + _pos, buf, static_cast<size_t>(count));
  _pos += count;
  return count;
}

// Only the program's read-only data lose their pages (DropFilePages checks): a block the
// program wrote, or one on the heap, stays as it is.
void TRamStream::ReleaseRange(int32_t from, int32_t to) {
  from = std::clamp(from, 0, _size);
  to = std::clamp(to, from, _size);
  if (to > from && _buf) DropFilePages(_buf + from, _buf + to);
}

std::shared_ptr<TStream> TRamStreamFactory::CreateStream(const Url&, const std::string& proto,
                                                         const std::string& path, int32_t readable,
                                                         int32_t writeable) {
  if (proto != "incbin" || writeable) return nullptr;
  const uint8_t* data = EmbeddedFileData(path);
  if (!data) return nullptr;
  return TRamStream::Create(data, EmbeddedFileSize(path), readable, 0);
}
