#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/Random.h"
#include "platform/system/Trace.h"
#include "tests/support/TraceCapture.h"

using namespace Ryx;

namespace {

std::string Hex(const uint8_t* bytes, int length) {
  const ByteArray text = ByteArray(bytes, length).ToHex().ToUtf8(EncodingFlags::NoTerminator);
  return std::string(reinterpret_cast<const char*>(text.ConstData()),
                     static_cast<size_t>(text.Length()));
}

// A stand-in kernel: hands out a counting byte pattern at most three bytes a
// call, and fails every other call with EINTR.
std::atomic<int> g_calls{0};
std::atomic<int> g_next{0};

ssize_t ShortAndInterrupted(void* buffer, size_t length, unsigned int flags) {
  EXPECT_EQ(flags, 0u);  // blocking, from the kernel's main pool
  if (g_calls.fetch_add(1) % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  const size_t count = length < 3 ? length : 3;
  for (size_t i = 0; i < count; ++i)
    static_cast<uint8_t*>(buffer)[i] = static_cast<uint8_t>(g_next++);
  return static_cast<ssize_t>(count);
}

ssize_t Unavailable(void*, size_t, unsigned int) {
  ++g_calls;
  errno = ENOSYS;
  return -1;
}

// Bytes chosen by the test, for the integer readers.
std::vector<uint8_t> g_pattern;
ssize_t Pattern(void* buffer, size_t length, unsigned int) {
  const size_t count = length < g_pattern.size() ? length : g_pattern.size();
  std::memcpy(buffer, g_pattern.data(), count);
  return static_cast<ssize_t>(count);
}

// Puts a stand-in kernel in place for one test.
class KernelSourceTest : public ::testing::Test {
 protected:
  void Use(Crypto::Testing::GetRandomFunction function) {
    g_calls = 0;
    g_next = 0;
    Crypto::Testing::SetGetRandomFunction(function);
  }
  void TearDown() override {
    Crypto::Testing::SetGetRandomFunction(nullptr);
    RemoveAllTraceCallbacks();
  }
  test::TraceCapture recorder;  // outlives TearDown's unregistration
};

}  // namespace

TEST(RandomTest, Sizes) {
  EXPECT_TRUE(Crypto::RandomBytes(-1).IsEmpty());
  EXPECT_TRUE(Crypto::RandomBytes(0).IsEmpty());
  EXPECT_EQ(Crypto::RandomBytes(5).Length(), 5);
  EXPECT_EQ(Crypto::RandomBytes(100000).Length(), 100000);
  // Two large draws from the kernel do not repeat.
  EXPECT_NE(Crypto::RandomBytes(32), Crypto::RandomBytes(32));
}

TEST(RandomTest, NullOrEmptyBufferIsLeftAlone) {
  uint8_t byte = 0x5A;
  Crypto::FillRandom(nullptr, 4);
  Crypto::FillRandom(&byte, 0);
  Crypto::FillRandom(&byte, -1);
  EXPECT_EQ(byte, 0x5A);
  EXPECT_FALSE(Crypto::TryFillRandom(&byte, 0));
}

TEST(RandomTest, IntegerRanges) {
  bool sawNegative16 = false;
  for (int i = 0; i < 2000; ++i) {
    const int byte = Crypto::RandomByte();
    EXPECT_GE(byte, 0);
    EXPECT_LE(byte, 255);
    const int value = Crypto::RandomInt16();
    EXPECT_GE(value, -32768);
    EXPECT_LE(value, 32767);
    sawNegative16 = sawNegative16 || value < 0;
  }
  EXPECT_TRUE(sawNegative16);
}

TEST_F(KernelSourceTest, KernelBytesAreTheOnlySourceAndShortReadsAreRetried) {
  Use(ShortAndInterrupted);
  uint8_t buffer[10];
  ASSERT_TRUE(Crypto::TryFillRandom(buffer, sizeof buffer));
  // Exactly the kernel's bytes, in order: nothing mixed in, nothing from a clock.
  EXPECT_EQ(Hex(buffer, 10), "00010203040506070809");
  EXPECT_EQ(g_calls, 8);  // 4 interruptions, 4 reads of 3, 3, 3 and 1 bytes

  const ByteArray bytes = Crypto::RandomBytes(4);
  EXPECT_EQ(Hex(bytes.ConstData(), 4), "0A0B0C0D");
}

struct IntegerCase {
  std::vector<uint8_t> bytes;
  int byte;
  int int16;
  int int32;
};

TEST_F(KernelSourceTest, IntegersReadLeastSignificantByteFirst) {
  const IntegerCase cases[] = {
      {{0x01, 0x02, 0x03, 0x04}, 0x01, 0x0201, 0x04030201},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 255, -1, -1},
      {{0x00, 0x80, 0x00, 0x80}, 0, -32768, -2147450880},
      {{0xFF, 0x7F, 0xFF, 0x7F}, 255, 32767, 0x7FFF7FFF},
  };
  Use(Pattern);
  for (const IntegerCase& c : cases) {
    g_pattern = c.bytes;
    EXPECT_EQ(Crypto::RandomByte(), c.byte);
    EXPECT_EQ(Crypto::RandomInt16(), c.int16);
    EXPECT_EQ(Crypto::RandomInt32(), c.int32);
  }
}

TEST_F(KernelSourceTest, FailingKernelFallsBackToLibcryptoNotTheClock) {
  AddTraceCallback(&recorder);
  Use(Unavailable);

  uint8_t first[32] = {};
  uint8_t second[32] = {};
  ASSERT_TRUE(Crypto::TryFillRandom(first, sizeof first));
  Crypto::FillRandom(second, sizeof second);
  EXPECT_EQ(g_calls, 2);
  // A clock-seeded generator gives the same bytes twice within a millisecond.
  EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
  EXPECT_NE(Hex(first, 32), std::string(64, '0'));

  ASSERT_EQ(recorder.messages.size(), 2u);
  EXPECT_EQ(recorder.levels[0], LogLevel::Error);
  EXPECT_EQ(recorder.messages[0],
            String("FillRandom: getrandom failed (errno 38), using RAND_bytes"));
}

// ---- Multiply-with-carry (deterministic, never used for secrets)

TEST(MultiplyWithCarryTest, KnownOutputsAndPrefixes) {
  struct Case {
    uint64_t seed;
    const char* bytes;
  };
  // From an independent implementation of the generator.
  const Case cases[] = {
      {0, "852572AF263F0ADC9425"},
      {1, "20B79F1FB2E6961CF4E3"},
      {0x123456789ABCDEF0ull, "9890212AE2FFAABF387F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    uint8_t ten[10];
    Crypto::FillMultiplyWithCarry(c.seed, ten, 10);
    EXPECT_EQ(Hex(ten, 10), c.bytes);
    // The first 4 bytes of a 5-byte request are those of a 4-byte request.
    uint8_t five[5];
    uint8_t four[4];
    Crypto::FillMultiplyWithCarry(c.seed, five, 5);
    Crypto::FillMultiplyWithCarry(c.seed, four, 4);
    EXPECT_EQ(Hex(five, 5), std::string(c.bytes, 10));
    EXPECT_EQ(Hex(four, 4), Hex(five, 4));
  }
}
