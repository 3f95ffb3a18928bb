// The source report answers from its line index; here every answer is held
// against a plain reader that scans the bytes as the reading rules say: what
// a search finds, the line it hands back, and where the report stands after
// it, from every starting line of tricky and of random reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "text/report.h"

namespace orv {
namespace {

// The reading rules, byte by byte: a line runs to the next CR, the next
// Ctrl-Z or the end; a CR and one LF after it are passed over; a line keeps
// 255 characters; the first Ctrl-Z ends the report.
class PlainReport {
 public:
  explicit PlainReport(std::string bytes) : bytes_(std::move(bytes)) {
    end_ = bytes_.find('\x1A');
    if (end_ == std::string::npos) end_ = bytes_.size();
  }
  bool AtEnd() const { return pos_ >= end_; }
  void Rewind() { pos_ = 0; }
  std::string Next() {
    if (pos_ >= end_) return "";
    const std::size_t start = pos_;
    while (pos_ < end_ && bytes_[pos_] != '\r') ++pos_;
    std::string line = bytes_.substr(start, std::min<std::size_t>(pos_ - start, 255));
    if (pos_ < end_) {
      ++pos_;
      if (pos_ < end_ && bytes_[pos_] == '\n') ++pos_;
    }
    return line;
  }
  // The shared loop: stops at a line that fits or at the end; the end means
  // failure and a rewind. `last` is the line read last.
  template <typename Fits>
  bool Search(Fits fits, std::string& last) {
    for (;;) {
      last = Next();
      if (fits(last)) break;
      if (AtEnd()) break;
    }
    if (AtEnd()) {
      Rewind();
      return false;
    }
    return true;
  }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

bool PlainBlankFree(const std::string& line, const std::string& text) {
  std::string squashed;
  for (char c : line) {
    if (c != ' ' && c != '\t') squashed += c;
  }
  return squashed.compare(0, text.size(), text) == 0 && squashed.size() >= text.size();
}

enum class Kind { kAt, kAtRewind, kEnd, kEndRewind, kFromStart, kNext };

struct Query {
  Kind kind;
  std::string text;
  int column = 1;
};

// A host's blocks: each one filled with a byte that no index holds, and
// counted, so that an index entry read before it was written, or a block
// not given back, shows.
class CountedBlocks : public BlockSource {
 public:
  ByteBlock Allocate(std::size_t size) override {
    sizes.push_back(size);
    ++live;
    char* const data = new char[size];
    std::memset(data, 0xA5, size);
    return ByteBlock(data, size, size, [](char* block, std::size_t) {
      --live;
      delete[] block;
    });
  }
  std::vector<std::size_t> sizes;  // of every block asked for, in order
  static inline int live = 0;      // blocks not given back yet
};

// One search both ways; the line handed back and the three lines read after
// it must agree, and so must the end. The index is in `blocks`' blocks.
void ExpectSame(const std::string& bytes, std::size_t skip, const Query& q,
                BlockSource* blocks = nullptr) {
  SourceReport indexed;
  indexed.Load(bytes, blocks);
  PlainReport plain(bytes);
  for (std::size_t i = 0; i < skip; ++i) {
    indexed.NextLine();
    plain.Next();
  }
  FoundLine found = "stale";
  std::string plain_line;
  bool want = false;
  const std::size_t from = static_cast<std::size_t>(q.column - 1);
  const auto at = [&](const std::string& s) {
    return s.size() >= from + q.text.size() && s.compare(from, q.text.size(), q.text) == 0;
  };
  const auto ends = [&](const std::string& s) { return s.ends_with(q.text); };
  const auto section = [&](const std::string& s) { return PlainBlankFree(s, q.text); };
  switch (q.kind) {
    case Kind::kAt:
    case Kind::kAtRewind: {
      const bool rewind = q.kind == Kind::kAtRewind;
      found = FindLineAt(indexed, q.text, q.column,
                         rewind ? SearchFrom::kFirstLine : SearchFrom::kCurrentLine);
      if (rewind) plain.Rewind();
      want = plain.Search(at, plain_line);
      if (!want) plain_line.clear();
      break;
    }
    case Kind::kEnd:
    case Kind::kEndRewind: {
      const bool rewind = q.kind == Kind::kEndRewind;
      found =
          FindLineEnd(indexed, q.text, rewind ? SearchFrom::kFirstLine : SearchFrom::kCurrentLine);
      if (rewind) plain.Rewind();
      want = plain.Search(ends, plain_line);
      if (!want) plain_line.clear();
      break;
    }
    case Kind::kFromStart:
      found = FindSectionFromStart(indexed, q.text);
      plain.Rewind();
      want = plain.Search(section, plain_line);
      if (!want) plain_line.clear();
      break;
    case Kind::kNext:
      found = FindNextSection(indexed, q.text);
      want = plain.Search(section, plain_line);
      if (!want) plain_line.clear();
      break;
  }
  const auto where = [&] {
    return "kind " + std::to_string(static_cast<int>(q.kind)) + " text \"" + q.text + "\" column " +
           std::to_string(q.column) + " after " + std::to_string(skip) + " lines of \"" + bytes +
           "\"";
  };
  ASSERT_EQ(found.has_value(), want) << where();
  ASSERT_EQ(std::string(found.value_or("")), plain_line) << where();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(indexed.AtEnd(), plain.AtEnd()) << where();
    ASSERT_EQ(std::string(indexed.NextLine()), plain.Next()) << where() << ", read " << i;
  }
}

const std::vector<Query>& Queries() {
  static const std::vector<Query> queries = {
      {Kind::kAt, "---"},
      {Kind::kAtRewind, "---"},
      {Kind::kAt, "---", 2},
      {Kind::kAt, "-", 255},
      {Kind::kAt, "--", 255},
      {Kind::kAt, ""},
      {Kind::kAt, " N"},
      {Kind::kAt, std::string(80, '-')},
      {Kind::kAt, "x", 250},
      {Kind::kEnd, "Planets"},
      {Kind::kEndRewind, "Planets"},
      {Kind::kEnd, "s"},
      {Kind::kEnd, ""},
      {Kind::kEnd, "Planets "},
      {Kind::kEnd, "\n"},
      {Kind::kFromStart, "NXY"},
      {Kind::kFromStart, "N"},
      {Kind::kFromStart, ""},
      {Kind::kNext, "NXY"},
      {Kind::kNext, "XY"},
      {Kind::kNext, "N"},
      {Kind::kNext, ""},
      {Kind::kNext, "N X"},
      {Kind::kNext, std::string("\0N", 2)},
      {Kind::kNext, "-"},
  };
  return queries;
}

void ExpectSameEverywhere(const std::string& bytes, BlockSource* blocks = nullptr) {
  std::size_t lines = 0;
  for (PlainReport plain(bytes); !plain.AtEnd(); plain.Next()) ++lines;
  for (std::size_t skip = 0; skip <= lines + 1; ++skip) {
    for (const Query& q : Queries()) {
      ExpectSame(bytes, skip, q, blocks);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

const std::vector<std::string>& TrickyReports() {
  static const std::string long_line = std::string(254, 'x') + "N X Y---Planets";
  static const std::vector<std::string> reports = {
      "",
      "\r",
      "\r\n",
      "N X Y",                                 // the only line is the last
      "N X Y\r\n",                             // found only on the last line
      "a\r\nN X Y\r\nb",                       // found before a last line without CR
      "a\r\nN X Y\r\nN X Y",                   // again on the last line
      "a\nN X Y\nb Planets\n---\n",            // LF alone: one long line
      "a\r\n\nN X Y\r\nb\r\n",                 // an LF after CR LF starts the next line
      "a\r\rN X Y\r\r\nb",                     // lone CRs, an empty line
      "a\r\x0CN X Y\r\nb\r\n",                 // a form feed right after a CR
      "N X Y\r\n\x1AN X Y\r\nz\r\n",           // Ctrl-Z ends the report
      "a\r\nN X Y\r\x1A\nb",                   // Ctrl-Z right after a CR
      "a\r\n" + long_line + "\r\nN X Y\r\nb",  // cut at 255: the texts stand past it
      long_line + long_line + "\r\n--- Planets\r\nb\r\n",
      "  \t N\t X  Y  \r\n   \r\n\t\r\nzz Planets\r\nzz Planets \r\n---\r\n-- -\r\nend",
      std::string("a\r\n\0N X Y\r\n\0\r\nb", 15),  // NUL bytes in lines
  };
  return reports;
}

TEST(ReportIndex, AnswersAsAPlainScanOnTrickyReports) {
  for (const std::string& bytes : TrickyReports()) {
    ExpectSameEverywhere(bytes);
    if (HasFatalFailure()) return;
  }
}

TEST(ReportIndex, AnswersAsAPlainScanFromAHostsUnclearedBlocks) {
  CountedBlocks blocks;
  for (const std::string& bytes : TrickyReports()) {
    ExpectSameEverywhere(bytes, &blocks);
    if (HasFatalFailure()) return;
  }
  EXPECT_FALSE(blocks.sizes.empty());
  EXPECT_EQ(CountedBlocks::live, 0);
}

TEST(ReportIndex, MovesOnceWhenItsEstimateIsShort) {
  // Lines shorter than the 32 characters the first block is made for: the
  // index moves once, into a block with room for the lines counted then
  // (and one), whatever the lines that follow, and keeps every line it had;
  // with the free store or a host's blocks.
  struct Case {
    std::string bytes;
    std::size_t blocks;  // the blocks asked for on the way
  };
  std::string mixed;
  for (int i = 0; i < 3000; ++i) mixed += i % 500 == 0 ? std::string(300, 'w') + "\r\n" : "a\r";
  mixed += "last Planets";
  std::string line_ends;
  for (int i = 0; i < 4000; ++i) line_ends += "\r\n";
  const Case cases[] = {
      {std::string(40000, 'x') + "\r\nPlanets", 1},  // two long lines: no move
      {std::string(1000, '\r'), 2},                  // one line a byte
      {std::string(1000, '\r') + "Planets\r", 2},
      {line_ends, 2},
      {mixed, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    CountedBlocks blocks;
    SourceReport hosted;
    hosted.Load(c.bytes, &blocks);
    SourceReport free_store(c.bytes);
    PlainReport plain(c.bytes);
    std::size_t lines = 0;
    while (!plain.AtEnd()) {
      const std::string line = plain.Next();
      ASSERT_EQ(std::string(hosted.LineAt(lines)), line) << lines;
      ASSERT_EQ(std::string(free_store.NextLine()), line) << lines;
      ++lines;
    }
    EXPECT_EQ(hosted.LineCount(), lines);
    EXPECT_EQ(free_store.LineCount(), lines);
    ASSERT_EQ(blocks.sizes.size(), c.blocks);
    EXPECT_EQ(blocks.sizes.front(), (c.bytes.size() / 32 + 1) * 4);
    if (c.blocks == 2) {
      EXPECT_GE(blocks.sizes.back(), lines * 4);
      EXPECT_LE(blocks.sizes.back(), (lines + 1) * 4);
    }
    EXPECT_EQ(CountedBlocks::live, 1) << "only the last block is kept";
    // The byte search finds its line through the moved index.
    const std::size_t holding = c.bytes.find("Planets") == std::string::npos ? lines : lines - 1;
    EXPECT_EQ(hosted.LineHolding("Planets", 0), holding);
    EXPECT_EQ(free_store.LineHolding("Planets", 0), holding);
    // A report loaded again gives its old index back.
    hosted.Load(std::string("one\r\ntwo"), &blocks);
    EXPECT_EQ(CountedBlocks::live, 1);
    EXPECT_EQ(hosted.LineCount(), 2u);
    EXPECT_EQ(hosted.LineAt(1), "two");
  }
  EXPECT_EQ(CountedBlocks::live, 0);
}

TEST(ReportIndex, AnswersAsAPlainScanOnRandomReports) {
  // Bytes drawn from what the rules and the queries care about, with now and
  // then a run long enough to pass 255 characters.
  const std::string alphabet = "\r\r\r\n\n  \t-NXYPlanets s\x1A\x0C";
  std::uint64_t state = 12345;
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state >> 33);
  };
  for (int r = 0; r < 80; ++r) {
    std::string bytes;
    const std::size_t length = next() % 120;
    while (bytes.size() < length) {
      const char c = alphabet[next() % alphabet.size()];
      if (c == '\x1A' && next() % 4 != 0) continue;  // a Ctrl-Z now and then only
      bytes.append(next() % 40 == 0 ? 200 : 1, c);
    }
    ExpectSameEverywhere(bytes);
    if (HasFatalFailure()) return;
  }
}

TEST(ReportIndex, ReadsAsAPlainScanWhereLineEndsAndCtrlZStandFarIn) {
  // Loading looks for the Ctrl-Z ahead of the line ends in blocks of some
  // KiB: a CR, a CR LF or a Ctrl-Z on either side of such a border must be
  // read as anywhere else.
  for (std::size_t at : {16382u, 16383u, 16384u, 16385u, 32767u, 32768u, 40000u}) {
    for (const std::string mark : {"\r", "\r\n", "\x1A", "\r\x1A"}) {
      std::string bytes;
      for (int i = 0; bytes.size() < 50000; ++i) bytes += std::string(i % 97, 'a') + "\r\n";
      bytes.replace(at, mark.size(), mark);
      SourceReport indexed(bytes);
      PlainReport plain(bytes);
      for (int guard = 0; guard < 2000 && !plain.AtEnd(); ++guard) {
        ASSERT_FALSE(indexed.AtEnd()) << at;
        ASSERT_EQ(std::string(indexed.NextLine()), plain.Next()) << at;
      }
      ASSERT_TRUE(indexed.AtEnd()) << at;
    }
  }
}

}  // namespace
}  // namespace orv
