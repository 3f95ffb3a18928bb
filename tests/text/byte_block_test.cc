#include "text/byte_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "text/report.h"

namespace orv {
namespace {

// What the test's release function was given back.
int released = 0;
std::size_t released_length = 0;
void CountRelease(char* data, std::size_t length) {
  ++released;
  released_length = length;
  delete[] data;
}

TEST(ByteBlock, StringBytesSurviveMoves) {
  // A short string lives inside the string object itself: the block must
  // point at its new home after every move.
  for (const std::string& text : {std::string("short"), std::string(1000, 'x')}) {
    ByteBlock first{std::string(text)};
    ByteBlock second(std::move(first));
    ByteBlock third;
    third = std::move(second);
    EXPECT_EQ(third.View(), text);
    EXPECT_EQ(first.size(), 0u);
    EXPECT_EQ(second.size(), 0u);
    third.resize(3);
    third.resize(10);  // never grows
    EXPECT_EQ(third.View(), text.substr(0, 3));
  }
}

TEST(ByteBlock, HostBlockIsReleasedOnceWithItsLength) {
  released = 0;
  {
    ByteBlock block(new char[64], 10, 64, CountRelease);
    std::memcpy(block.data(), "0123456789", 10);
    ByteBlock moved(std::move(block));
    EXPECT_EQ(moved.View(), "0123456789");
    EXPECT_EQ(released, 0);
    moved = ByteBlock(std::string("other"));  // the block it held goes now
    EXPECT_EQ(released, 1);
    EXPECT_EQ(released_length, 64u);
    EXPECT_EQ(moved.View(), "other");
  }
  EXPECT_EQ(released, 1);
}

TEST(ByteBlock, ReportReadsLinesOfAnUnclearedBlock) {
  const std::string text = "one\r\ntwo\r\n";
  ByteBlock block = ByteBlock::Uninitialized(text.size() + 5);
  std::memcpy(block.data(), text.data(), text.size());
  block.resize(text.size());
  SourceReport report;
  report.Load(std::move(block));
  EXPECT_EQ(report.NextLine(), "one");
  EXPECT_EQ(report.NextLine(), "two");
  EXPECT_TRUE(report.AtEnd());
}

}  // namespace
}  // namespace orv
