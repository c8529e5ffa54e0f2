/*
 * Turns a URL into a stream and holds the behaviour that streams share. OpenUrlStream wraps a
 * stream it is handed, or splits a text at its first "::" and passes both halves to AskFactories.
 * That asks the callers' factories first and, once StartStreamModule has run, the built-in ones.
 * Registrations and the start flag live in one process-wide list without a lock, so changes to it
 * must not overlap a lookup on another thread.
 */
#include "assets/stream.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "assets/proto_case.h"

int32_t TIO::Eof() { return Pos() == Size() ? 1 : 0; }

int32_t TStream::ReadBytes(void* buf, int32_t count) {
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buf);
  int32_t done = 0;
  // A request for 10 bytes answered with 4 and then 6 takes two passes. On a throw, the bytes
  // already read stay in buf and nothing seeks back.
  while (done < count) {
    int32_t n = Read(out + done, count - done);
    // A stream that moves nothing (or reports nonsense) before the request is met has ended early.
    if (n <= 0 || n > count - done) throw TStreamReadException();
    done += n;
  }
  return count;
}

// After TStreamStream::Close detaches, the wrapper answers like an empty stream.
int32_t TStreamWrapper::Eof() { return _stream ? _stream->Eof() : 1; }
int32_t TStreamWrapper::Pos() { return _stream ? _stream->Pos() : 0; }
int32_t TStreamWrapper::Size() { return _stream ? _stream->Size() : 0; }
int32_t TStreamWrapper::Seek(int32_t pos) { return _stream ? _stream->Seek(pos) : 0; }
int32_t TStreamWrapper::Flush() { return _stream ? _stream->Flush() : 0; }
int32_t TStreamWrapper::Close() { return _stream ? _stream->Close() : 0; }
int32_t TStreamWrapper::Read(void* buf, int32_t count) { return _stream ? _stream->Read(buf, count) : 0; }
int32_t TStreamWrapper::Write(const void* buf, int32_t count) { return _stream ? _stream->Write(buf, count) : 0; }
void TStreamWrapper::ReleaseRange(int32_t from, int32_t to) {
  if (_stream) _stream->ReleaseRange(from, to);
}

// Drops this wrapper's reference without calling Close on the wrapped stream, so its other holders
// can go on using it.
int32_t TStreamStream::Close() {
  _stream.reset();
  return 0;
}

namespace {

// The factories of the system, in the order they are asked.
std::span<TStreamFactory* const> BuiltInFactories() {
  static TRamStreamFactory ramStreamFactory;
  static TStreamFactory* const factories[] = {&ramStreamFactory};
  return factories;
}

struct FactoryList {
  std::vector<TStreamFactory*> added;  // by callers, oldest first
  bool started = false;
};

// Built on first use, so a registration made during static initialisation finds it ready.
FactoryList& Factories() {
  static FactoryList list;
  return list;
}

std::shared_ptr<TStream> AskFactories(const Url& url, const std::string& proto, const std::string& path,
                                      int32_t readable, int32_t writeable) {
  const FactoryList& list = Factories();
  for (auto f = list.added.rbegin(); f != list.added.rend(); ++f) {
    if (auto stream = (*f)->CreateStream(url, proto, path, readable, writeable)) return stream;
  }
  if (!list.started) return nullptr;
  for (TStreamFactory* f : BuiltInFactories()) {
    if (auto stream = f->CreateStream(url, proto, path, readable, writeable)) return stream;
  }
  return nullptr;
}

}  // namespace

StreamFactoryRegistration::StreamFactoryRegistration(TStreamFactory& factory) : _factory(factory) {
  Factories().added.push_back(&factory);
}

StreamFactoryRegistration::~StreamFactoryRegistration() {
  std::vector<TStreamFactory*>& added = Factories().added;
  const auto last = std::find(added.rbegin(), added.rend(), &_factory);
  // The base of a reverse iterator lies one past its element, hence the step. With {A, B, A},
  // removing A erases index 2, the newest, and leaves the older registration in force.
  if (last != added.rend()) added.erase(std::next(last).base());
}

void StartStreamModule() { Factories().started = true; }

std::shared_ptr<TStream> OpenUrlStream(const Url& url, int32_t readable, int32_t writeable) {
  // The access flags are not consulted here: the stream keeps the access it was opened with.
  if (const auto* stream = std::get_if<std::shared_ptr<TStream>>(&url)) {
    if (!*stream) return nullptr;
    return std::make_shared<TStreamStream>(*stream);
  }
  const std::string& text = std::get<std::string>(url);
  std::string proto;
  std::string path;
  // An empty text still reaches the factories, with empty protocol and path.
  if (!text.empty()) {
    size_t sep = text.find("::");
    // Plain file paths are never used: nothing is read from the file system.
    if (sep == std::string::npos) return nullptr;
    // "INCBIN::a::b" gives protocol "incbin" and path "a::b".
    proto = LowerCaseProtocol(text.substr(0, sep));
    path = text.substr(sep + 2);
  }
  return AskFactories(url, proto, path, readable, writeable);
}

std::shared_ptr<TStream> OpenReadStream(const Url& url) { return OpenUrlStream(url, 1, 0); }
