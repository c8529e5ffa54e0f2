/*
 * Loads Ogg Vorbis data through the URL loader and through the lower decoder calls, and compares
 * the PCM with a plain vorbisfile decode of the same bytes. Tests on the fixture start the stream
 * module and the Ogg loader first; the callback tests do without both and drive an OggSource over
 * a memory stream. Together they pin down how failures surface: unusable data and stream
 * exceptions end as a null sample, while other exceptions travel on to the caller. Streams here
 * only borrow their bytes, so each vector has to stay alive as long as its stream.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>

#include "assets/embedded_files.h"
#include "sound/ogg_decoder.h"
#include "sound/ogg_fixture.h"
#include "sound/ogg_loader.h"
#include "sound/sample_loader.h"

namespace {

class OggDecode : public ::testing::Test {
 protected:
  // gtest calls this before each test of the fixture, so in a full run both start functions are
  // called many times in one process and have to bear repetition.
  void SetUp() override {
    StartStreamModule();
    StartOggLoader();
  }
};

// Needs a sample that owns its data: the end of the range comes from capacity, which is -1 for
// samples made over outside memory.
std::vector<uint8_t> BytesOf(const TAudioSample& sample) {
  return {sample.samples, sample.samples + sample.capacity};
}

TEST_F(OggDecode, StereoFileBecomesStereo16LEEqualToAPlainDecode) {
  auto sample = LoadAudioSampleFromUrl(StreamOver(StereoOgg()));
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->length, 4410);
  EXPECT_EQ(sample->hertz, 44100);
  EXPECT_EQ(sample->format, Stereo16LE);
  // Capacity counts bytes: 2 channels of 2 bytes make 4 per frame, so 4410 frames take 17640.
  EXPECT_EQ(sample->capacity, 4410 * 4);
  EXPECT_EQ(BytesOf(*sample), DecodeWithVorbisfile(StereoOgg()));
}

TEST_F(OggDecode, TheMusicTrackIsNinetySixSecondsOfStereo) {
  // The URL below finds its file by registered name, so registration has to come before the load.
  for (const CompiledFile& file : CompiledFiles()) RegisterEmbeddedFile(file.name, file.data, file.size);
  auto sample = LoadAudioSampleFromUrl(std::string("incbin::eggi2.ogg"));
  ASSERT_NE(sample, nullptr);
  // 96 seconds at 44100 frames each are 4233600 frames, and at 4 bytes a frame 16934400 bytes.
  EXPECT_EQ(sample->length, 4233600);
  EXPECT_EQ(sample->hertz, 44100);
  EXPECT_EQ(sample->format, Stereo16LE);
  EXPECT_EQ(sample->capacity, 16934400);
}

TEST_F(OggDecode, MonoFileBecomesMono16LE) {
  auto sample = LoadAudioSampleFromUrl(StreamOver(MonoOgg()));
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->length, 2205);
  EXPECT_EQ(sample->hertz, 22050);
  EXPECT_EQ(sample->format, Mono16LE);
  EXPECT_EQ(sample->capacity, 2205 * 2);
  EXPECT_EQ(BytesOf(*sample), DecodeWithVorbisfile(MonoOgg()));
}

TEST_F(OggDecode, LoadsAnEmbeddedFileByUrl) {
  // The registered pointer refers to the shared vector, which lives until the process ends, so it
  // stays valid for later tests too. The mixed case in the URL below shows that the scheme is
  // matched without regard to case.
  RegisterEmbeddedFile("sound_test_stereo.ogg", StereoOgg().data(), static_cast<int32_t>(StereoOgg().size()));
  auto sample = LoadAudioSampleFromUrl(std::string("InCbIn::sound_test_stereo.ogg"));
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->length, 4410);
  // A name nobody registered yields null, not an exception.
  EXPECT_EQ(LoadAudioSampleFromUrl(std::string("incbin::no_such_file.ogg")), nullptr);
}

TEST_F(OggDecode, FilesThatAreNotOggVorbisGiveNull) {
  std::vector<uint8_t> random(5000);
  // The fixed seed gives the same 5000 bytes on every run, so a failure can be repeated.
  std::mt19937 generator(7);
  for (auto& byte : random) byte = static_cast<uint8_t>(generator());
  const std::vector<uint8_t>& ogg = StereoOgg();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a PNG", TinyPng()},
      {"random bytes", random},
      {"nothing", {}},
      {"the capture pattern alone", {ogg.begin(), ogg.begin() + 4}},
      {"cut inside the first page", {ogg.begin(), ogg.begin() + 40}},
      {"cut inside the header pages", {ogg.begin(), ogg.begin() + 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<TAudioSample> sample;
    // The null check below would also pass after an exception, since the pointer starts out null;
    // this line is what tells the two outcomes apart.
    EXPECT_NO_THROW(sample = LoadAudioSampleFromUrl(StreamOver(c.bytes)));
    EXPECT_EQ(sample, nullptr);
  }
}

TEST_F(OggDecode, AFileCutInsideTheAudioNeverWritesPastItsLength) {
  const std::vector<uint8_t>& ogg = StereoOgg();
  // The first cut loses about half the file; the second falls inside the last page, because an Ogg
  // page header alone is longer than 10 bytes.
  for (size_t cut : {ogg.size() / 2, ogg.size() - 10}) {
    SCOPED_TRACE(cut);
    const std::vector<uint8_t> truncated(ogg.begin(), ogg.begin() + static_cast<ptrdiff_t>(cut));
    std::shared_ptr<TAudioSample> sample;
    EXPECT_NO_THROW(sample = LoadAudioSampleFromUrl(StreamOver(truncated)));
    // Both outcomes are accepted, a null sample or a shorter one. What must hold is that a
    // returned sample is no longer than the full file and that its capacity matches its length.
    if (sample) {
      EXPECT_LE(sample->length, 4410);
      EXPECT_EQ(sample->capacity, sample->length * 4);
    }
  }
}

TEST_F(OggDecode, ThreeChannelsAreRefused) {
  const std::vector<uint8_t> file = EncodeOgg({3, 44100, 2000, 0});
  ASSERT_EQ(DecodeWithVorbisfile(file).size(), 2000u * 6);  // a sound file, only with three channels
  EXPECT_EQ(LoadAudioSampleFromUrl(StreamOver(file)), nullptr);
}

TEST_F(OggDecode, DataEndingEarlyLeavesTheRestSilent) {
  // Ask for more than the file holds: the decode ends where the data ends and the rest is silence.
  auto stream = StreamOver(StereoOgg());
  int32_t frames = 0, channels = 0, hertz = 0;
  auto decoder = OpenOggDecoder(*stream, OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback,
                                frames, channels, hertz);
  ASSERT_NE(decoder, nullptr);
  const std::vector<uint8_t> decoded = DecodeWithVorbisfile(StereoOgg());
  // The buffer is 400 bytes, or 100 stereo frames, too long and is filled with a nonzero value, so
  // the zeros checked at its end must have been written by the read.
  std::vector<uint8_t> pcm(decoded.size() + 400, 0xAB);
  EXPECT_EQ(ReadOggPcm(decoder, pcm.data(), static_cast<int32_t>(pcm.size())), 0);
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), pcm.begin()));
  EXPECT_TRUE(std::all_of(pcm.begin() + static_cast<ptrdiff_t>(decoded.size()), pcm.end(),
                          [](uint8_t b) { return b == 0; }));
}

TEST_F(OggDecode, DamagedAudioPageGivesNull) {
  // Flip a byte inside the second audio page: its checksum fails and the decoder meets a hole.
  std::vector<uint8_t> file = EncodeOgg({2, 44100, 4 * 44100, 0});
  std::vector<size_t> pages;
  // Page starts are found by their capture pattern; the bound i + 4 keeps the comparison inside
  // the file.
  for (size_t i = 0; i + 4 <= file.size(); ++i) {
    if (std::memcmp(file.data() + i, "OggS", 4) == 0) pages.push_back(i);
  }
  ASSERT_GE(pages.size(), 5u);
  // Halfway between two neighbouring page starts lies inside the earlier page. XOR with a nonzero
  // value is certain to change the byte.
  file[(pages[3] + pages[4]) / 2] ^= 0x5A;
  OggDecoderPtr decoder;
  auto stream = StreamOver(file);
  int32_t frames = 0, channels = 0, hertz = 0;
  decoder = OpenOggDecoder(*stream, OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback, frames,
                           channels, hertz);
  ASSERT_NE(decoder, nullptr);
  std::vector<uint8_t> pcm(static_cast<size_t>(frames) * 4);
  EXPECT_EQ(ReadOggPcm(decoder, pcm.data(), static_cast<int32_t>(pcm.size())), -2);
  // An empty read into no buffer succeeds even after the failure, and by then the caller's own
  // pointer is null: ReadOggPcm can clear the decoder it is handed.
  EXPECT_EQ(ReadOggPcm(decoder, nullptr, 0), 0);
  EXPECT_EQ(decoder, nullptr);
  EXPECT_EQ(LoadAudioSampleFromUrl(StreamOver(file)), nullptr);
}

TEST_F(OggDecode, OpenReportsTheFileAndSetsFramesFirst) {
  const std::vector<uint8_t> png = TinyPng();
  auto stream = StreamOver(png);
  // Starts at 99 so that the -1 expected after the failed open is seen to be written. The same
  // variable then receives 2205 from the successful one.
  int32_t frames = 99, channels = 0, hertz = 0;
  EXPECT_EQ(OpenOggDecoder(*stream, OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback, frames,
                           channels, hertz),
            nullptr);
  EXPECT_EQ(frames, -1);
  stream = StreamOver(MonoOgg());
  auto decoder = OpenOggDecoder(*stream, OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback,
                                frames, channels, hertz);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(frames, 2205);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(hertz, 22050);
}

TEST_F(OggDecode, StreamFailuresInsideTheLoaderCountAsNull) {
  const std::vector<uint8_t>& ogg = StereoOgg();
  // The breaks hit the very first read, the header pages and the audio, so opening and decoding
  // are both covered.
  for (int32_t good : {0, 100, static_cast<int32_t>(ogg.size() / 2)}) {
    SCOPED_TRACE(good);
    auto stream = std::make_shared<BreakingStream<TStreamException>>(ogg, good);
    std::shared_ptr<TAudioSample> sample;
    EXPECT_NO_THROW(sample = LoadAudioSampleFromUrl(stream));
    EXPECT_EQ(sample, nullptr);
  }
}

// Same kind of break as in the test above, but with another exception type: only the type decides
// between a null sample and an exception that reaches the caller.
TEST_F(OggDecode, OtherFailuresInsideTheLoaderReachTheCaller) {
  auto stream = std::make_shared<BreakingStream<std::logic_error>>(StereoOgg(), 100);
  EXPECT_THROW(LoadAudioSampleFromUrl(stream), std::logic_error);
}

// Reports -1 as its position, which the loader takes to mean that it cannot seek.
class NoPositionStream : public TStream {
 public:
  int32_t Pos() override { return -1; }
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t) override { return 0; }
};

TEST_F(OggDecode, AStreamWithoutPositionIsNotSeekable) {
  // Caught by hand because the message is checked as well; FAIL covers the case where the load
  // simply returns.
  try {
    LoadAudioSampleFromUrl(std::make_shared<NoPositionStream>());
    FAIL() << "no failure raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Stream is not seekable");
  }
}

// Origins 0, 1 and 2 count from the start, the current position and the end. From 500 in 1000
// bytes, offset 100 with origin 1 lands on 600, and -100 with origin 2 on 900. An offset of 2^32 +
// 7 keeps only its low half, 7. An unknown origin returns -1 and leaves the position alone.
TEST(OggCallbacks, SeekTakesTheLow32BitsOfTheOffsetFromEachOrigin) {
  std::vector<uint8_t> bytes(1000);
  auto stream = StreamOver(bytes);
  OggSource source{stream.get(), nullptr};
  struct Case {
    int32_t from;
    int64_t offset;
    int origin;
    int result;
    int32_t pos;
  } cases[] = {
      {500, 100, 0, 0, 100},
      {500, 100, 1, 0, 600},
      {500, -100, 2, 0, 900},
      {500, (int64_t{1} << 32) + 7, 0, 0, 7},
      {500, -600, 1, 0, 0},  // the memory stream stops at its start
      {500, 10, 3, -1, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.origin << " offset " << c.offset);
    // Puts the stream back to the case's own start, so no case depends on where the one before
    // ended.
    stream->Seek(c.from);
    EXPECT_EQ(OggSeekCallback(&source, c.offset, c.origin), c.result);
    EXPECT_EQ(OggTellCallback(&source), c.pos);
  }
}

TEST(OggCallbacks, ReadCountsWholeElements) {
  std::vector<uint8_t> bytes(10, 1);
  auto stream = StreamOver(bytes);
  OggSource source{stream.get(), nullptr};
  uint8_t into[64];
  EXPECT_EQ(OggReadCallback(into, 3, 5, &source), 3u);  // 10 bytes hold 3 whole elements of 3
  // The tenth byte is consumed although it completes no element, so the position is 10 and not 9.
  EXPECT_EQ(OggTellCallback(&source), 10);
  EXPECT_EQ(OggReadCallback(into, 1, 8, &source), 0u);
  // An element size of zero has to return 0 and not end in a division by zero.
  EXPECT_EQ(OggReadCallback(into, 0, 8, &source), 0u);
  EXPECT_EQ(OggCloseCallback(&source), 0);
}

}  // namespace
