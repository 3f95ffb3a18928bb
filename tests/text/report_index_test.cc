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

// Bytes loaded in another form than their own: with `options`, they read
// as `plain` reads by the rules.
struct OtherForm {
  LoadOptions options;
  std::string plain;
};

// One search both ways; the line handed back and the three lines read after
// it must agree, and so must the end. The index is in `blocks`' blocks.
void ExpectSame(const std::string& bytes, std::size_t skip, const Query& q,
                BlockSource* blocks = nullptr, const OtherForm* form = nullptr) {
  SourceReport indexed;
  indexed.Load(bytes, blocks, form != nullptr ? form->options : LoadOptions{});
  PlainReport plain(form != nullptr ? form->plain : bytes);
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

void ExpectSameEverywhere(const std::string& bytes, BlockSource* blocks = nullptr,
                          const OtherForm* form = nullptr) {
  std::size_t lines = 0;
  SourceReport indexed;
  indexed.Load(bytes, blocks, form != nullptr ? form->options : LoadOptions{});
  for (PlainReport plain(form != nullptr ? form->plain : bytes); !plain.AtEnd(); ++lines) {
    ASSERT_EQ(indexed.LineClass(lines), LineClassOf(plain.Next())) << lines << " of " << bytes;
  }
  ASSERT_EQ(indexed.LineCount(), lines) << bytes;
  for (std::size_t skip = 0; skip <= lines + 1; ++skip) {
    for (const Query& q : Queries()) {
      ExpectSame(bytes, skip, q, blocks, form);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// Numbers drawn one after the other from `seed` on, the same on every
// machine.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  std::size_t operator()() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state_ >> 33);
  }

 private:
  std::uint64_t state_;
};

// Up to 120 bytes drawn from `alphabet`, with now and then a run long
// enough to pass 255 characters, and a Ctrl-Z only now and then.
std::string RandomReport(Draws& next, const std::string& alphabet) {
  std::string bytes;
  const std::size_t length = next() % 120;
  while (bytes.size() < length) {
    const char c = alphabet[next() % alphabet.size()];
    if (c == '\x1A' && next() % 4 != 0) continue;
    bytes.append(next() % 40 == 0 ? 200 : 1, c);
  }
  return bytes;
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
  // index and the classes move once, into blocks with room for the lines
  // counted then (and one), whatever the lines that follow, and keep every
  // line they had; with the free store or a host's blocks. More than one
  // line for every 8 bytes (and 1024 more), and the classes are let go.
  struct Case {
    std::string bytes;
    bool moves;
    bool keeps_classes;
  };
  std::string mixed;
  for (int i = 0; i < 3000; ++i) mixed += i % 500 == 0 ? std::string(300, 'w') + "\r\n" : "a\r";
  mixed += "last Planets";
  std::string line_ends;
  for (int i = 0; i < 4000; ++i) line_ends += "\r\n";
  const Case cases[] = {
      {std::string(40000, 'x') + "\r\nPlanets", false, true},  // two long lines: no move
      {std::string(1000, '\r'), true, true},                   // one line a byte
      {std::string(1000, '\r') + "Planets\r", true, true},
      {line_ends, true, false},
      {mixed, true, false},
      {std::string(1200, '\r') + "a Planets\r\nend", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    CountedBlocks blocks;
    SourceReport hosted;
    hosted.Load(c.bytes, &blocks);
    SourceReport free_store(c.bytes);
    PlainReport plain(c.bytes);
    std::size_t lines = 0;
    std::size_t holding = std::string::npos;  // the first line that holds "Planets"
    while (!plain.AtEnd()) {
      const std::string line = plain.Next();
      ASSERT_EQ(std::string(hosted.LineAt(lines)), line) << lines;
      ASSERT_EQ(std::string(free_store.NextLine()), line) << lines;
      ASSERT_EQ(hosted.LineClass(lines), LineClassOf(line)) << lines;
      if (holding == std::string::npos && line.find("Planets") != std::string::npos)
        holding = lines;
      ++lines;
    }
    if (holding == std::string::npos) holding = lines;
    EXPECT_EQ(hosted.LineCount(), lines);
    EXPECT_EQ(free_store.LineCount(), lines);
    EXPECT_EQ(hosted.HasClasses(), c.keeps_classes);
    EXPECT_EQ(free_store.HasClasses(), c.keeps_classes);
    // The index (2 bytes a line, 4 a group of 64), then the classes; moved,
    // the index again, then the classes again where they are kept.
    const auto groups = [](std::size_t room) { return (room + 63) / 64 * 4; };
    const std::size_t first_room = c.bytes.size() / 32 + 1;
    std::vector<std::size_t> want = {first_room * 2, groups(first_room), first_room};
    if (c.moves) {
      ASSERT_GE(blocks.sizes.size(), 4u);
      const std::size_t room = blocks.sizes[3] / 2;
      EXPECT_GE(room, lines);
      EXPECT_LE(room, lines + 1);
      want.push_back(room * 2);
      want.push_back(groups(room));
      if (c.keeps_classes) want.push_back(room);
    }
    EXPECT_EQ(blocks.sizes, want);
    EXPECT_EQ(CountedBlocks::live, c.keeps_classes ? 3 : 2) << "only the last blocks are kept";
    // The searches find their lines through the moved index.
    EXPECT_EQ(hosted.LineHolding("Planets", 0), holding);
    EXPECT_EQ(free_store.LineHolding("Planets", 0), holding);
    const bool found = holding + 1 < lines && hosted.LineAt(holding).ends_with("Planets");
    EXPECT_EQ(FindLineEnd(hosted, "Planets", SearchFrom::kFirstLine).has_value(), found);
    EXPECT_EQ(hosted.NextLineNumber(), found ? holding + 1 : 0);
    // A report loaded again gives its old index back.
    hosted.Load(std::string("one\r\ntwo"), &blocks);
    EXPECT_EQ(CountedBlocks::live, 3);
    EXPECT_EQ(hosted.LineCount(), 2u);
    EXPECT_EQ(hosted.LineAt(1), "two");
    EXPECT_TRUE(hosted.HasClasses());
  }
  EXPECT_EQ(CountedBlocks::live, 0);
}

TEST(ReportIndex, AnswersAsAPlainScanWithoutClasses) {
  // A report of many more lines than its bytes / 8 keeps no classes, and
  // the searches read the lines instead: the same answers, from the first
  // line and from every line of the tricky part after the dense one.
  for (const std::string& tricky : TrickyReports()) {
    const std::string bytes = std::string(1500, '\r') + tricky;
    ASSERT_FALSE(SourceReport(bytes).HasClasses());
    std::size_t lines = 0;
    for (PlainReport plain(bytes); !plain.AtEnd(); plain.Next()) ++lines;
    for (std::size_t skip : {std::size_t{0}, std::size_t{1499}}) {
      for (const Query& q : Queries()) ExpectSame(bytes, skip, q);
    }
    for (std::size_t skip = 1500; skip <= lines + 1; ++skip) {
      for (const Query& q : Queries()) ExpectSame(bytes, skip, q);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ReportIndex, AnswersAsAPlainScanOnRandomReports) {
  // Bytes drawn from what the rules and the queries care about, with now and
  // then a run long enough to pass 255 characters.
  const std::string alphabet = "\r\r\r\n\n  \t-NXYPlanets s\x1A\x0C";
  Draws next(12345);
  for (int r = 0; r < 80; ++r) {
    const std::string bytes = RandomReport(next, alphabet);
    ExpectSameEverywhere(bytes);
    if (HasFatalFailure()) return;
  }
}

TEST(ReportIndex, StepsAgreeWithThePortableLoops) {
  // The vector steps of loading and searching give what the portable loops
  // give: the CRs among 64 bytes drawn from the bytes that matter (and from
  // bytes that differ from them only in the high bit), and the next class
  // from every line on, for either half of the class.
  Draws next(99);
  const std::string alphabet =
      "\r\n\x1A\x8D\x9A\xFF"
      "a ";
  for (int r = 0; r < 2000; ++r) {
    char block[64];
    for (char& c : block) c = alphabet[next() % alphabet.size()];
    for (const char c : {'\r', '\n'}) {
      ASSERT_EQ(report_steps::ByteBits(block, c), report_steps::ByteBitsPortable(block, c)) << r;
    }
  }
  for (int r = 0; r < 300; ++r) {
    std::vector<std::uint8_t> classes(next() % 70);
    for (std::uint8_t& c : classes) c = static_cast<std::uint8_t>(next() % 4 * 0x11 + 0x44);
    const std::uint8_t mask = next() % 2 ? 0xF0 : 0x0F;
    const auto a = static_cast<std::uint8_t>((next() % 4 + 4) * 0x11 & mask);
    const auto b = static_cast<std::uint8_t>((next() % 4 + 4) * 0x11 & mask);
    for (std::size_t from = 0; from <= classes.size(); ++from) {
      ASSERT_EQ(report_steps::NextClass(classes.data(), from, classes.size(), mask, a, b),
                report_steps::NextClassPortable(classes.data(), from, classes.size(), mask, a, b))
          << r << " from " << from;
    }
  }
}

TEST(ReportIndex, ReadsAsAPlainScanWhereLineEndsAndCtrlZStandFarIn) {
  // Loading looks for the Ctrl-Z ahead of the line ends in blocks of some
  // KiB and finds the line ends 64 bytes a step, the last few copied out: a
  // CR, a CR LF or a Ctrl-Z on either side of a block's or a step's border,
  // or in the last step, must be read as anywhere else.
  for (std::size_t at : {16382u, 16383u, 16384u, 16385u, 32767u, 32768u, 40000u, 49990u, 49999u,
                         50000u, 50001u, 50020u, 50030u}) {
    for (const std::string mark : {"\r", "\r\n", "\x1A", "\r\x1A"}) {
      std::string bytes;
      for (int i = 0; bytes.size() < 50000; ++i) bytes += std::string(i % 97, 'a') + "\r\n";
      bytes.resize(50032);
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

// The bytes with every LF before the first Ctrl-Z made CR LF: how bytes of
// no CR whose lines end in LF read.
std::string WithReturns(const std::string& bytes) {
  std::string out;
  const std::size_t end = std::min(bytes.find('\x1A'), bytes.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\n') out += '\r';
    out += bytes[i];
  }
  return out + bytes.substr(end);
}

TEST(ReportIndex, ReadsLinesEndingInLineFeedsAndFromAMarkWhereTheyStand) {
  // Bytes of no CR, loaded as lines that end in LF, answer every search as
  // the same bytes with CR LF do; and bytes after a byte-order mark, loaded
  // from after it, as the bytes without it. Random bytes, with now and then
  // a run long enough to pass 255 characters.
  const std::string alphabet = "\n\n\n  \t-NXYPlanets s\x1A\x0C";
  Draws next(777);
  CountedBlocks blocks;
  std::vector<std::string> reports = {"", "\n", "\n\n", "a", "a\nN X Y\nb", "N X Y\n\x1A\nz\n"};
  for (int r = 0; r < 30; ++r) {
    reports.push_back(RandomReport(next, alphabet));
  }
  for (const std::string& bytes : reports) {
    const OtherForm line_feeds{{.From = 0, .LineFeedEnds = true}, WithReturns(bytes)};
    ExpectSameEverywhere(bytes, &blocks, &line_feeds);
    if (HasFatalFailure()) return;
    const std::string marked = "\xEF\xBB\xBF" + bytes;
    const OtherForm after_mark{{.From = 3, .LineFeedEnds = true}, WithReturns(bytes)};
    ExpectSameEverywhere(marked, &blocks, &after_mark);
    if (HasFatalFailure()) return;
  }
  for (const std::string& bytes : TrickyReports()) {
    const OtherForm after_mark{{.From = 3, .LineFeedEnds = false}, bytes};
    ExpectSameEverywhere("\xEF\xBB\xBF" + bytes, &blocks, &after_mark);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(CountedBlocks::live, 0);
}

TEST(ReportIndex, KeepsGroupsOfLongLinesApart) {
  // A group of 64 lines whose lines spread over 64 KiB or more keeps them
  // 4 bytes a line, apart: such groups first, last, side by side and among
  // groups of short lines, a group that spreads only on its last line, and
  // one line far past the rest; every line, the byte search and the class
  // searches from lines on either side of a group's border, in the host's
  // uncleared blocks.
  const auto lines = [](std::size_t n, std::size_t length, char c) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += std::string(length, c) + "\r\n";
    return s;
  };
  const std::string far = std::string(70000, 'f') + "\r\n";
  const std::string reports[] = {
      lines(64, 1100, 'a') + lines(100, 3, 'b') + "x Planets\r\nend",
      lines(10, 3, 'b') + lines(200, 1100, 'a') + "x Planets\r\nend",
      lines(63, 3, 'b') + far + lines(64, 3, 'c') + far + "x Planets\r\n" + lines(130, 5, 'd'),
      lines(63, 1040, 'a') + lines(1, 3, 'b') + lines(64, 3, 'c') + "N X Y\r\nend",
      lines(300, 2, 'b') + std::string(200000, 'g') + "Planets\r\n" + lines(3, 2, 'b'),
      lines(1024, 1, 'b') + lines(64, 1200, 'a') + "N X Y Planets\r\nend",
  };
  CountedBlocks blocks;
  for (const std::string& bytes : reports) {
    SCOPED_TRACE(bytes.size());
    SourceReport indexed;
    const std::size_t asked = blocks.sizes.size();
    indexed.Load(bytes, &blocks);
    ASSERT_EQ(blocks.sizes.size() - asked, 5u) << "the index, the classes and the groups apart";
    PlainReport plain(bytes);
    std::vector<std::string> want;
    while (!plain.AtEnd()) want.push_back(plain.Next());
    ASSERT_EQ(indexed.LineCount(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      ASSERT_EQ(std::string(indexed.LineAt(k)), want[k]) << k;
      ASSERT_EQ(indexed.LineClass(k), LineClassOf(want[k])) << k;
      if (k % 64 == 0 || k % 64 == 63 || k + 3 > want.size()) {
        std::size_t holding = k;
        while (holding < want.size() && want[holding].find("Planets") == std::string::npos) {
          ++holding;
        }
        ASSERT_EQ(indexed.LineHolding("Planets", k), holding) << k;
        for (const Query& q : Queries()) {
          ExpectSame(bytes, k, q, &blocks);
          if (HasFatalFailure()) return;
        }
      }
    }
    // The same lines ending in LF alone, found again from a group's first
    // line at LFs.
    std::string line_feeds;
    for (const char c : bytes) {
      if (c != '\r') line_feeds += c;
    }
    SourceReport lf;
    lf.Load(line_feeds, &blocks, {.From = 0, .LineFeedEnds = true});
    ASSERT_EQ(lf.LineCount(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
      ASSERT_EQ(std::string(lf.LineAt(k)), want[k]) << k;
  }
  EXPECT_EQ(CountedBlocks::live, 0);
}

}  // namespace
}  // namespace orv
