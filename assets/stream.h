#pragma once
// Streams and URL resolution. "incbin::name" opens a read-only stream over the bytes of a
// compiled-in file; the protocol before "::" is compared without regard to case, the name
// exactly. A missing thing is a null stream, never an error.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

class TStreamException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised by ReadBytes when a stream ends early: "Error reading from stream".
class TStreamReadException : public TStreamException {
 public:
  TStreamReadException() : TStreamException("Error reading from stream") {}
};

class TIO {
 public:
  virtual ~TIO() = default;
  virtual int32_t Eof();  // 1 when Pos() == Size()
  virtual int32_t Pos() { return 0; }
  virtual int32_t Size() { return 0; }
  virtual int32_t Seek(int32_t pos) { (void)pos; return 0; }
  virtual int32_t Flush() { return 0; }
  virtual int32_t Close() { return 0; }
  virtual int32_t Read(void* buf, int32_t count) = 0;
  virtual int32_t Write(const void* buf, int32_t count) = 0;
  // A hint that bytes [from, to) will not be read again soon. A stream over a compiled-in file
  // lets the memory pages that hold them go (they come back from the program's file when read
  // again); other streams ignore it.
  virtual void ReleaseRange(int32_t from, int32_t to) { (void)from, (void)to; }
};

class TStream : public TIO {
 public:
  // Reads exactly count bytes or raises TStreamReadException; returns count.
  int32_t ReadBytes(void* buf, int32_t count);
};

// A stream over a block of memory it does not own.
class TRamStream : public TStream {
 public:
  static std::shared_ptr<TRamStream> Create(const void* buf, int32_t size, int32_t readable, int32_t writeable);
  int32_t Pos() override { return _pos; }
  int32_t Size() override { return _size; }
  int32_t Seek(int32_t pos) override;
  int32_t Read(void* buf, int32_t count) override;
  int32_t Write(const void* buf, int32_t count) override;
  void ReleaseRange(int32_t from, int32_t to) override;

  int32_t _pos = 0;
  int32_t _size = 0;
  uint8_t* _buf = nullptr;
  int32_t _read = 0;
  int32_t _write = 0;
};

// Forwards every operation to another stream.
class TStreamWrapper : public TStream {
 public:
  explicit TStreamWrapper(std::shared_ptr<TStream> stream) : _stream(std::move(stream)) {}
  int32_t Eof() override;
  int32_t Pos() override;
  int32_t Size() override;
  int32_t Seek(int32_t pos) override;
  int32_t Flush() override;
  int32_t Close() override;
  int32_t Read(void* buf, int32_t count) override;
  int32_t Write(const void* buf, int32_t count) override;
  void ReleaseRange(int32_t from, int32_t to) override;

 protected:
  std::shared_ptr<TStream> _stream;
};

// What OpenUrlStream returns for an already open stream: Close detaches, it does not close.
class TStreamStream : public TStreamWrapper {
 public:
  using TStreamWrapper::TStreamWrapper;
  int32_t Close() override;
};

// What a loader may be handed: a URL text or an already open stream.
using Url = std::variant<std::string, std::shared_ptr<TStream>>;

// Answers the URLs of one kind. Factories are kept in one list asked in turn; the first stream
// that is not null wins.
class TStreamFactory {
 public:
  virtual ~TStreamFactory() = default;
  virtual std::shared_ptr<TStream> CreateStream(const Url& url, const std::string& proto, const std::string& path,
                                                int32_t readable, int32_t writeable) = 0;
};

// Serves "incbin" (read-only) from the embedded-file table.
class TRamStreamFactory : public TStreamFactory {
 public:
  std::shared_ptr<TStream> CreateStream(const Url& url, const std::string& proto, const std::string& path,
                                        int32_t readable, int32_t writeable) override;
};

// Puts a factory of the caller's at the head of the list for as long as this object lives: the
// factory added last is asked first, ahead of the built-in ones. The factory must outlive it.
class StreamFactoryRegistration {
 public:
  explicit StreamFactoryRegistration(TStreamFactory& factory);
  ~StreamFactoryRegistration();
  StreamFactoryRegistration(const StreamFactoryRegistration&) = delete;
  StreamFactoryRegistration& operator=(const StreamFactoryRegistration&) = delete;

 private:
  TStreamFactory& _factory;
};

// Puts the built-in factories (the memory-stream factory) in the list; until then only factories
// a caller added answer. Later calls do nothing.
void StartStreamModule();

std::shared_ptr<TStream> OpenUrlStream(const Url& url, int32_t readable, int32_t writeable);
std::shared_ptr<TStream> OpenReadStream(const Url& url);
