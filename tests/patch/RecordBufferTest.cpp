/*
 * Checks how RecordBuffer groups stored bytes into records, with a RecordLog standing in for the
 * file. A record leaves when a byte arrives for a full buffer or when writeOut is called. Neither
 * way clears the buffer, so a short record ends in older bytes.
 */
#include "patch/writePatchScript.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace colorsetup {
namespace {

class RecordLog : public ReplacementFile {
public:
  // Each call becomes one entry, copied because a span does not own its bytes.
  void writeBytes(std::span<const std::uint8_t> bytes) override { records.emplace_back(bytes.begin(), bytes.end()); }
  void commit() override {}

  std::vector<std::vector<std::uint8_t>> records;
};

void storeCounting(RecordBuffer& buffer, int from, int to) {
  for (int value = from; value < to; ++value) {
    buffer.store(static_cast<std::uint8_t>(value));
  }
}

TEST(RecordBufferTest, AFullBufferWaitsForTheNextByte) {
  RecordLog file;
  RecordBuffer buffer(file);

  storeCounting(buffer, 0, 128);
  EXPECT_TRUE(file.records.empty());

  // The 129th byte finds no place left: it pushes out bytes 0 to 127 and is itself held back.
  buffer.store(200);
  ASSERT_EQ(file.records.size(), 1U);
  for (std::size_t i = 0; i < recordSize; ++i) {
    ASSERT_EQ(file.records[0][i], i) << "byte " << i;
  }
}

TEST(RecordBufferTest, TheLastRecordKeepsWhatThePreviousOneLeftBehindTheNewBytes) {
  RecordLog file;
  RecordBuffer buffer(file);
  storeCounting(buffer, 0, 128);
  buffer.store("xyz");

  // Storing x already forced out the first record, so this writes the second.
  buffer.writeOut();

  ASSERT_EQ(file.records.size(), 2U);
  const std::vector<std::uint8_t>& last = file.records[1];
  EXPECT_EQ(last[0], 'x');
  EXPECT_EQ(last[1], 'y');
  EXPECT_EQ(last[2], 'z');
  for (std::size_t i = 3; i < recordSize; ++i) {
    ASSERT_EQ(last[i], i) << "byte " << i;
  }
}

TEST(RecordBufferTest, WritingOutRefillsFromTheStart) {
  RecordLog file;
  RecordBuffer buffer(file);
  buffer.store("ab");
  buffer.writeOut();
  buffer.store("c");
  buffer.writeOut();

  ASSERT_EQ(file.records.size(), 2U);
  EXPECT_EQ(file.records[0][0], 'a');
  EXPECT_EQ(file.records[1][0], 'c');
  EXPECT_EQ(file.records[1][1], 'b');
}

} // namespace
} // namespace colorsetup
