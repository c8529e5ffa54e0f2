/*
 * Exercises the path from a URL to bytes: the protocol before the first "::" is lower-cased and
 * offered to the factories, and the memory-stream factory looks the rest up among the registered
 * files and opens a stream over their bytes. The fixture registers one numbered block and starts
 * the stream module before each test, so results can be checked by position. Registrations are
 * shared by the whole process and outlast the test that made them, which is why tests use names of
 * their own.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <numeric>

#include "assets/embedded_files.h"
#include "assets/proto_case.h"
#include "assets/stream.h"

namespace {

// 368 bytes numbered 0, 1, 2, ... so every position can be recognised by its content.
const std::array<uint8_t, 368>& FixtureBytes() {
  // Static because the registry keeps this pointer rather than a copy, so the bytes must outlive
  // every test that opens the file.
  static const auto bytes = [] {
    std::array<uint8_t, 368> b{};
    // The counter wraps after 255: position 300 holds 44, so content identifies a position only
    // modulo 256.
    std::iota(b.begin(), b.end(), uint8_t{0});
    return b;
  }();
  return bytes;
}

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // From the second test in a process on, this returns 0 and changes nothing, since the first
    // registration of a name stays.
    RegisterEmbeddedFile("fixture.png", FixtureBytes().data(), 368);
    StartStreamModule();
  }
  static std::shared_ptr<TStream> OpenFixture() { return OpenReadStream(std::string("incbin::fixture.png")); }
};

using RamStream = StreamTest;
using UrlOpen = StreamTest;

TEST_F(UrlOpen, ProtocolIgnoresCaseNameDoesNot) {
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"incbin::fixture.png", true},  {"Incbin::fixture.png", true}, {"INCBIN::fixture.png", true},
      {"\xC4\xB0ncbin::fixture.png", true},  // capital I with dot lower-cases to plain i
      {"incbin::FIXTURE.png", false}, {"incbin::Fixture.png", false},
      {"nosuch::fixture.png", false}, {"fixture.png", false},         {"", false},
      {"incbin:fixture.png", false},  {"incbin::fixture.png ", false},
  };
  // Only the protocol is forgiving: a single colon is no separator, and a trailing space counts as
  // part of the name.
  for (const Case& c : cases) {
    auto stream = OpenReadStream(std::string(c.url));
    EXPECT_EQ(stream != nullptr, c.opens) << c.url;
    if (stream) {
      EXPECT_EQ(stream->Pos(), 0) << c.url;
      EXPECT_EQ(stream->Size(), 368) << c.url;
      uint8_t b[4];
      ASSERT_EQ(stream->Read(b, 4), 4);
      EXPECT_EQ(std::memcmp(b, FixtureBytes().data(), 4), 0) << c.url;
    }
  }
}

TEST_F(UrlOpen, PathAfterFirstSeparatorIsKeptWhole) {
  static const uint8_t data[] = {7, 8, 9};
  // Splitting at the last separator instead would give protocol "incbin::a" and path "b", and the
  // open would fail.
  ASSERT_EQ(RegisterEmbeddedFile("a::b", data, 3), 1);
  auto stream = OpenReadStream(std::string("INCBIN::a::b"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Size(), 3);
}

// The path is looked up as it is, the empty one too: only an empty registered name answers it.
TEST_F(UrlOpen, EmptyPathOpensOnlyAFileOfTheEmptyName) {
  // When the tests are repeated in one process the empty name is already registered, and the null
  // check would then fail.
  if (!EmbeddedFileData("")) {
    EXPECT_EQ(OpenReadStream(std::string("incbin::")), nullptr);
  }
  static const uint8_t data[] = {5, 6};
  RegisterEmbeddedFile("", data, 2);
  auto stream = OpenReadStream(std::string("Incbin::"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Size(), 2);
}

TEST(ProtocolCase, EveryLetterOfSixteenBitsLowersByItsSimpleMapping) {
  // Lowering can change the byte count: capital sharp s goes from three bytes to two. The literal
  // before "1::" is broken in two because a hex escape takes in every hex digit after it, so \x9F1
  // would be read as one escape.
  struct Case {
    const char* text;
    const char* lower;
  } cases[] = {
      {"InCbIn", "incbin"},
      {"\xC3\x80\xCE\xA3\xD0\x96", "\xC3\xA0\xCF\x83\xD0\xB6"},  // A grave, Sigma, Zhe
      {"\xC7\x84", "\xC7\x86"},                                      // DZ with caron
      {"\xE1\xB8\x80", "\xE1\xB8\x81"},                              // A with ring below
      {"\xD4\xB1", "\xD5\xA1"},                                      // Armenian Ayb
      {"\xEF\xBC\xA1", "\xEF\xBD\x81"},                              // fullwidth A
      {"\xE1\xBA\x9E", "\xC3\x9F"},                                  // capital sharp s
      {"\xC3\x9F" "1::", "\xC3\x9F" "1::"},                              // no capital, no change
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\x80"},                      // beyond 16 bits: two units, no letter
      {"\xFF\xC3", "\xFF\xC3"},                                      // not UTF-8: kept byte for byte
  };
  for (const Case& c : cases) EXPECT_EQ(LowerCaseProtocol(c.text), c.lower) << c.text;
}

TEST_F(UrlOpen, WriteableOpenIsRefusedAndUnreadableStreamReadsNothing) {
  // The two flags are readable, then writeable. Asking for writing is refused with or without
  // reading, while asking for neither still gives a stream, one that moves no bytes.
  EXPECT_EQ(OpenUrlStream(std::string("incbin::fixture.png"), 1, 1), nullptr);
  EXPECT_EQ(OpenUrlStream(std::string("incbin::fixture.png"), 0, 1), nullptr);
  auto stream = OpenUrlStream(std::string("incbin::fixture.png"), 0, 0);
  ASSERT_TRUE(stream);
  uint8_t b[4] = {};
  EXPECT_EQ(stream->Read(b, 4), 0);
  EXPECT_EQ(stream->Write(b, 4), 0);
  EXPECT_EQ(stream->Pos(), 0);
}

TEST_F(UrlOpen, TwoOpensAreIndependent) {
  auto a = OpenFixture();
  auto b = OpenFixture();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  a->Seek(100);
  EXPECT_EQ(b->Pos(), 0);
  uint8_t x = 0;
  ASSERT_EQ(b->Read(&x, 1), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(a->Pos(), 100);
}

TEST_F(UrlOpen, OpenStreamIsWrappedAndCloseOnlyDetaches) {
  auto inner = OpenFixture();
  ASSERT_TRUE(inner);
  inner->Seek(10);
  auto outer = OpenReadStream(inner);
  ASSERT_TRUE(outer);
  EXPECT_NE(outer, inner);
  // The wrapper keeps no position of its own: it starts at the inner stream's 10, and the read
  // through it below leaves the inner one at 11.
  EXPECT_EQ(outer->Pos(), 10);
  uint8_t x = 0;
  ASSERT_EQ(outer->Read(&x, 1), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(inner->Pos(), 11);
  outer->Close();
  outer->Close();
  EXPECT_EQ(outer->Read(&x, 1), 0);  // detached: reads nothing, and does not crash
  ASSERT_EQ(inner->Read(&x, 1), 1);  // the caller's stream stays usable
  EXPECT_EQ(x, 11);
  EXPECT_EQ(OpenReadStream(std::shared_ptr<TStream>()), nullptr);
}

TEST_F(RamStream, SeekClampsToTheBlock) {
  auto s = OpenFixture();
  ASSERT_TRUE(s);
  struct Case {
    int32_t seek, pos, eof;
  } cases[] = {{1000, 368, 1}, {-5, 0, 0}, {368, 368, 1}, {367, 367, 0}, {INT_MAX, 368, 1}, {INT_MIN, 0, 0}};
  // Seek returns the position it really reached. Eof is set at 368, one past the last byte, and
  // not yet at 367.
  for (const Case& c : cases) {
    EXPECT_EQ(s->Seek(c.seek), c.pos) << c.seek;
    EXPECT_EQ(s->Pos(), c.pos) << c.seek;
    EXPECT_EQ(s->Eof(), c.eof) << c.seek;
  }
  s->Seek(1000);
  uint8_t b[8];
  EXPECT_EQ(s->Read(b, 8), 0);
}

TEST_F(RamStream, ReadStopsAtTheEnd) {
  auto s = OpenFixture();
  ASSERT_TRUE(s);
  struct Case {
    int32_t from, count, moved, after;
  } cases[] = {
      {300, 500, 68, 368}, {0, 368, 368, 368}, {0, 0, 0, 0}, {5, -1, 0, 5}, {368, 1, 0, 368},
      {100, INT_MAX, 268, 368},  // a huge request must not overflow the end test
  };
  // Larger than the 368-byte block, so even the INT_MAX request, cut to what is left, cannot write
  // past the buffer.
  std::vector<uint8_t> buf(400, 0xEE);
  for (const Case& c : cases) {
    s->Seek(c.from);
    // A short read is no error here: 500 bytes asked for at 300 give the 68 that remain. A
    // negative count moves nothing and leaves the position alone.
    int32_t n = s->Read(buf.data(), c.count);
    EXPECT_EQ(n, c.moved) << c.from << "+" << c.count;
    EXPECT_EQ(s->Pos(), c.after) << c.from << "+" << c.count;
    if (n > 0) {
      EXPECT_EQ(std::memcmp(buf.data(), FixtureBytes().data() + c.from, static_cast<size_t>(n)), 0);
    }
  }
}

TEST_F(RamStream, ReadBytesPastTheEndRaises) {
  auto s = OpenFixture();
  ASSERT_TRUE(s);
  s->Seek(365);
  uint8_t buf[8] = {};
  try {
    // Unlike Read, ReadBytes treats a shortfall as an error: only 3 of the 8 bytes exist after
    // position 365.
    s->ReadBytes(buf, 8);
    FAIL() << "no exception";
  } catch (const TStreamReadException& e) {
    EXPECT_STREQ(e.what(), "Error reading from stream");
  }
  EXPECT_EQ(s->Pos(), 368);  // the last three bytes were taken first
  EXPECT_EQ(buf[0], 365 % 256);
  EXPECT_EQ(buf[2], 367 % 256);
  s->Seek(360);
  EXPECT_EQ(s->ReadBytes(buf, 8), 8);
  EXPECT_EQ(buf[7], 367 % 256);
  // The position is at the end by now, yet a request for nothing is met in full and does not
  // raise.
  EXPECT_EQ(s->ReadBytes(buf, 0), 0);
}

TEST_F(RamStream, WritesOnlyWhenAllowedAndOnlyInside) {
  std::array<uint8_t, 4> block = {1, 2, 3, 4};
  auto s = TRamStream::Create(block.data(), 4, 1, 1);
  const uint8_t in[6] = {9, 9, 9, 9, 9, 9};
  s->Seek(2);
  // Two of the six bytes fit between position 2 and the end; the rest are dropped and the block is
  // not outgrown.
  EXPECT_EQ(s->Write(in, 6), 2);
  EXPECT_EQ(block, (std::array<uint8_t, 4>{1, 2, 9, 9}));
  auto empty = TRamStream::Create(nullptr, 100, 1, 1);  // no block: nothing to read or write
  // The stated size of 100 is ignored without a block, so seeks clamp to 0 and no read can follow
  // the null pointer.
  EXPECT_EQ(empty->Size(), 0);
  uint8_t b = 0;
  EXPECT_EQ(empty->Read(&b, 1), 0);
  EXPECT_EQ(empty->Seek(50), 0);
  s->Close();
  s->Close();
}

TEST(EmbeddedFiles, SecondRegistrationKeepsTheFirstBytes) {
  static const uint8_t first[] = {1, 2, 3};
  static const uint8_t second[] = {4, 5, 6, 7};
  EXPECT_EQ(RegisterEmbeddedFile("twice.bin", first, 3), 1);
  EXPECT_EQ(RegisterEmbeddedFile("twice.bin", second, 4), 0);
  EXPECT_EQ(RegisterEmbeddedFile("Twice.bin", second, 4), 1);  // names compare exactly
  // Comparing pointers, not contents, shows that the registry hands out the caller's own array.
  EXPECT_EQ(EmbeddedFileData("twice.bin"), first);
  EXPECT_EQ(EmbeddedFileSize("twice.bin"), 3);
  EXPECT_EQ(EmbeddedFileData("Twice.bin"), second);
  EXPECT_EQ(EmbeddedFileData("unknown.bin"), nullptr);
  EXPECT_EQ(EmbeddedFileSize("unknown.bin"), 0);
  StartStreamModule();
  auto s = OpenReadStream(std::string("incbin::twice.bin"));
  ASSERT_TRUE(s);
  uint8_t b[4] = {};
  EXPECT_EQ(s->Read(b, 4), 3);
  EXPECT_EQ(b[0], 1);
}

TEST(EmbeddedFiles, NegativeSizeRegistersAnEmptyFile) {
  static const uint8_t data[] = {1};
  EXPECT_EQ(RegisterEmbeddedFile("negative.bin", data, -4), 1);
  EXPECT_EQ(EmbeddedFileSize("negative.bin"), 0);
}

// A factory that answers one protocol, to see the list searched newest first.
class EchoFactory : public TStreamFactory {
 public:
  explicit EchoFactory(std::string proto) : proto_(std::move(proto)) {}
  std::shared_ptr<TStream> CreateStream(const Url&, const std::string& proto, const std::string& path, int32_t,
                                        int32_t) override {
    // The protocol arrives already lower-cased, so proto_ must be given in lower case. Returning
    // null passes the request on to the next factory.
    if (proto != proto_) return nullptr;
    seenPath = path;
    // The stream reads straight from this object's tag_, so it must not be used after the factory
    // is gone.
    return TRamStream::Create(&tag_, 1, 1, 0);
  }
  std::string seenPath;

 private:
  std::string proto_;
  uint8_t tag_ = 42;
};

TEST_F(UrlOpen, AddedFactoriesAreAskedNewestFirstUntilTheirRegistrationGoes) {
  // Gives -1 for a missing or empty stream, which keeps a failed open apart from a genuine byte of
  // 0.
  auto readTag = [](const std::shared_ptr<TStream>& s) {
    uint8_t b = 0;
    return s && s->Read(&b, 1) == 1 ? int(b) : -1;
  };
  {
    EchoFactory shadow("incbin");
    // Declared after its factory, so it is destroyed first and the list never holds a factory that
    // no longer exists.
    StreamFactoryRegistration shadowFirst(shadow);
    EXPECT_EQ(readTag(OpenReadStream(std::string("InCbIn::Some/Path"))), 42);
    EXPECT_EQ(shadow.seenPath, "Some/Path");
    EchoFactory other("echo");
    StreamFactoryRegistration otherFirst(other);
    EXPECT_EQ(readTag(OpenReadStream(std::string("ECHO::x"))), 42);
  }
  EXPECT_EQ(OpenReadStream(std::string("echo::x")), nullptr);
  // 0 is the first byte of the fixture, where the shadowing factory would have given 42.
  EXPECT_EQ(readTag(OpenFixture()), 0);  // the memory-stream factory answers again
}

}  // namespace
