// wav_test.cpp -- the WAV reader: the sounds a modder may give, the ones it refuses and why, and
// every shipped sound reading whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/sound.h"

namespace {

// WAV stores its numbers low byte first: 22050 is 0x5622 and goes out as 0x22, 0x56. The masks
// keep the low 16 bits alone, so a larger value is cut without notice.
void put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xff));
  out.push_back(static_cast<uint8_t>(value >> 8 & 0xff));
}
void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, static_cast<int>(value & 0xffff));
  put16(out, static_cast<int>(value >> 16));
}
// Copies exactly four characters and no terminator, so a tag must hold at least four; "fmt " needs
// its closing space.
void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The tables below fill this by position, so the order of the fields is part of every row: {1, 2}
// is PCM in stereo, and what a row leaves out keeps its default. The defaults alone make a sound
// the reader must accept.
struct WavShape {
  int format = 1, channels = 1, frequency = 22050, bits = 16;
  uint32_t samples = 100;
  const char* chunk_before_data = nullptr;  // an extra chunk of 3 bytes (padded to 4) before the data
  bool format_after_data = false;
  uint32_t claimed_data_length = 0;         // what the data chunk claims to hold; 0: what it holds
};

// Builds the whole file in memory. The default shape gives 24 bytes of format chunk and 208 of
// data chunk after the 12-byte head, 244 in all. Only the claimed data length can be false; the
// other lengths follow from what is written.
std::vector<uint8_t> wav_of(const WavShape& shape) {
  std::vector<uint8_t> fmt, chunks, data;
  put16(fmt, shape.format);
  put16(fmt, shape.channels);
  put32(fmt, static_cast<uint32_t>(shape.frequency));
  put32(fmt, static_cast<uint32_t>(shape.frequency * shape.channels * shape.bits / 8));
  put16(fmt, shape.channels * shape.bits / 8);
  put16(fmt, shape.bits);
  const uint32_t data_bytes = shape.samples * static_cast<uint32_t>(shape.channels * shape.bits / 8);
  data.assign(data_bytes, 0x40);
  // The claimed length goes into the chunk's head apart from the body's real size, which lets a
  // row lie about it. A body of odd length gets a zero byte after it that the length does not
  // count: 3 bytes claim 3 and take up 4.
  auto add_chunk = [&chunks](const char* tag, const std::vector<uint8_t>& body, uint32_t claimed) {
    put_tag(chunks, tag);
    put32(chunks, claimed);
    chunks.insert(chunks.end(), body.begin(), body.end());
    if (body.size() % 2) chunks.push_back(0);
  };
  if (!shape.format_after_data) add_chunk("fmt ", fmt, 16);
  if (shape.chunk_before_data) add_chunk(shape.chunk_before_data, {1, 2, 3}, 3);
  add_chunk("data", data, shape.claimed_data_length ? shape.claimed_data_length : data_bytes);
  if (shape.format_after_data) add_chunk("fmt ", fmt, 16);
  std::vector<uint8_t> file;
  put_tag(file, "RIFF");
  // The RIFF length leaves out its own tag and length field, the first 8 bytes, but counts the 4
  // of "WAVE".
  put32(file, static_cast<uint32_t>(4 + chunks.size()));
  put_tag(file, "WAVE");
  file.insert(file.end(), chunks.begin(), chunks.end());
  return file;
}

TEST(WavReader, ReadsMonoPcmAndSkipsOtherChunks) {
  struct Good {
    const char* what;
    WavShape shape;
    int sample_count;
  };
  // The limits are met exactly here: 80000 samples at 8000 Hz last 10 s, and one more is refused
  // in the next test. In the "LIST" row a reader that forgot the padding byte would look for the
  // data tag one byte too early.
  const Good rows[] = {
      {"16-bit", {}, 100},
      {"8-bit", {1, 1, 8000, 8, 300}, 300},
      {"48 kHz, the highest rate", {1, 1, 48000, 16, 10}, 10},
      {"an odd-length chunk before the data, padded", {1, 1, 22050, 16, 7, "LIST"}, 7},
      {"ten seconds, the longest sound", {1, 1, 8000, 8, 80000}, 80000},
  };
  for (const Good& row : rows) {
    WavSound sound;
    std::string why;
    // A refused sound ends the test here, as the checks after it would then compare fields that
    // were never read.
    ASSERT_TRUE(parse_wav(wav_of(row.shape), sound, why)) << row.what << ": " << why;
    EXPECT_EQ(sound.sample_count(), row.sample_count) << row.what;
    EXPECT_EQ(sound.bits, row.shape.bits) << row.what;
    EXPECT_EQ(sound.frequency, row.shape.frequency) << row.what;
  }
}

TEST(WavReader, RefusesWhatItCannotPlayWithTheReason) {
  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // Of 244 bytes 194 stay: the data chunk still claims 200 bytes, but 150 follow its head.
  std::vector<uint8_t> cut = wav_of({});
  cut.resize(cut.size() - 50);
  std::vector<uint8_t> riff_only = wav_of({});
  // Twelve bytes keep "RIFF", the length and "WAVE", so the file passes as a WAV and fails for
  // want of chunks.
  riff_only.resize(12);
  const Bad rows[] = {
      {"empty", {}, "not a WAV file"},
      {"another kind of file", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, "not a WAV file"},
      {"stereo", wav_of({1, 2}), "not 8- or 16-bit mono PCM"},
      {"24-bit", wav_of({1, 1, 22050, 24}), "not 8- or 16-bit mono PCM"},
      {"compressed (IMA ADPCM)", wav_of({17}), "not 8- or 16-bit mono PCM"},
      {"96 kHz", wav_of({1, 1, 96000}), "a sample rate outside 8000 to 48000 Hz"},
      {"4 kHz", wav_of({1, 1, 4000}), "a sample rate outside 8000 to 48000 Hz"},
      {"over ten seconds", wav_of({1, 1, 8000, 8, 80001}), "longer than 10 s"},
      {"no samples", wav_of({1, 1, 22050, 16, 0}), "no samples"},
      {"cut short", cut, "a chunk runs past the end of the file"},
      {"a data length of 4 GB", wav_of({1, 1, 22050, 16, 4, nullptr, false, 0xffffffffu}), "runs past the end"},
      {"the format after the data", wav_of({1, 1, 22050, 16, 100, nullptr, true}),
       "no format chunk before the sound data"},
      {"no chunks at all", riff_only, "no format chunk"},
  };
  for (const Bad& row : rows) {
    WavSound sound;
    std::string why;
    EXPECT_FALSE(parse_wav(row.bytes, sound, why)) << row.what;
    // A part of the message is enough, so the reader may add words around a reason, but changing
    // the words listed above breaks the row.
    EXPECT_NE(why.find(row.reason), std::string::npos) << row.what << ": the reason given is '" << why << "'";
  }
}

TEST(WavReader, EveryShippedSoundReadsWhole) {
  for (int id = 0; id < SOUND_COUNT; ++id) {
    const std::string path = sound_file(static_cast<SoundId>(id));  // the tests run beside gamedata
    std::vector<uint8_t> bytes;
    WavSound sound;
    std::string why;
    // The limit of 1048576 bytes leaves room for the longest sound at the highest rate: 10 s of
    // 16-bit samples at 48000 Hz are 960000 bytes.
    ASSERT_TRUE(read_small_file(path, 1 << 20, bytes, why)) << path << ": " << why;
    EXPECT_TRUE(parse_wav(bytes, sound, why)) << path << ": " << why;
    EXPECT_GT(sound.sample_count(), 0) << path;
  }
}

}  // namespace
