#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/word_bits.h"

namespace orv {
namespace {

using namespace std::string_literals;

// The words of a split line, up to the last non-empty one.
std::vector<std::string> SplitToVector(std::string_view line) {
  WordList words;
  words.Items[3].Assign("stale");  // a word left from an earlier line must go
  SplitWords(line, words);
  std::vector<std::string> out;
  for (std::size_t k = 1; k <= kMaxWords; ++k) out.emplace_back(words[k]);
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

TEST(FixedText, CutsToCapacity) {
  Text line(std::string(300, 'a') + "b");
  EXPECT_EQ(line.Size(), 255u);
  EXPECT_EQ(line.View(), std::string(255, 'a'));

  Word word("abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(word.View(), "abcdefghijklmnopqrstuvwxy");
  word.Append("more");
  EXPECT_EQ(word.Size(), 25u);

  Word short_word("ab");
  short_word.Append("cd");
  EXPECT_EQ(short_word.View(), "abcd");
}

TEST(SplitWords, SeparatesOnlyAtBlanksAndTabs) {
  const std::string run30 = "abcdefghijklmnopqrstuvwxyz0123";
  const std::string run25 = run30.substr(0, 25);
  struct Case {
    std::string line;
    std::vector<std::string> want;
  } cases[] = {
      {"", {}},
      {" \t  \t ", {}},
      {"  ab\tcd  ", {"ab", "cd"}},
      {"\tab", {"ab"}},
      {"a  \t  b", {"a", "b"}},
      // Every other character belongs to a word, control characters included.
      {"a\rb c\x01 \x7F\n", {"a\rb", "c\x01", "\x7F\n"}},
      {"x,y;z", {"x,y;z"}},
      {"\xE9t\xE9 caf\xE9", {"\xE9t\xE9", "caf\xE9"}},
      // A long run keeps its first 25 characters; the rest starts no word.
      {run30 + " next", {run25, "next"}},
      {run25 + "\tnext", {run25, "next"}},
      {run30, {run25}},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
        "17"}},
      // Words after the 17th are dropped.
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
        "17"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitToVector(c.line), c.want) << "line: \"" << c.line << "\"";
    // The one-word accessor gives the same words, and nothing past the 17th.
    for (std::size_t k = 1; k <= kMaxWords + 2; ++k) {
      const std::string want = k <= c.want.size() ? c.want[k - 1] : "";
      EXPECT_EQ(WordAt(c.line, k), want) << "word " << k << " of \"" << c.line << "\"";
    }
  }
}

TEST(SplitWords, AgreesWithTheOneWordAccessorOnRandomLines) {
  // Bytes one bit away from a blank or a TAB, with the bit above or below
  // set, must not separate words; lines of every length to past 255, words
  // long and short, counts below 17.
  const std::string alphabet = std::string("  \t\tab\x89\xA0\x08\x21\x1F\x29\x00", 13);
  std::uint64_t state = 99;
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state >> 33);
  };
  for (int r = 0; r < 3000; ++r) {
    std::string line;
    const std::size_t length = next() % 300;
    while (line.size() < length) line.append(next() % 8 == 0 ? 20 : 1, alphabet[next() % 13]);
    const std::size_t count = r % 3 == 0 ? 5 : kMaxWords;
    WordViews words;
    SplitWords(line, words, count);
    for (std::size_t k = 1; k <= kMaxWords; ++k) {
      const std::string want = k <= count ? std::string(WordAt(line, k)) : "";
      ASSERT_EQ(std::string(words[k]), want) << "word " << k << " of line " << r;
      if (!want.empty()) {
        ASSERT_GE(words[k].data(), line.data());  // where it stands in the line
        ASSERT_LE(words[k].data() + words[k].size(), line.data() + line.size());
      }
    }
  }
}

// What CopyWords should write, from SplitWords' words: words 1 to `copied`,
// each and a blank; for a line of 128 characters or more, nothing.
std::string CopiedWords(std::string_view line, std::size_t copied) {
  WordViews w;
  SplitWords(line, w);
  std::string out;
  for (std::size_t k = 1; k <= copied; ++k) (out += w[k]) += ' ';
  return out;
}

// CopyWords on a line held in memory of its own size (so that a read past
// it is a fault under the sanitizers), into a room with guards around it:
// what it wrote, or "null" when it took no line; and the words after.
struct Copied {
  std::string text;
  WordViews words;
};
Copied CopyOf(std::string_view line, std::size_t copied, std::size_t count) {
  const std::unique_ptr<char[]> held(new char[line.size() + 1]);
  line.copy(held.get(), line.size());
  const std::string_view in(held.get(), line.size());
  std::string room(32 + copied * 26 + 16 + 32, '\x7E');
  Copied got;
  char* const out = room.data() + 32;
  char* const end = CopyWords(in, copied, got.words, count, out);
  if (end == nullptr) {
    got.text = "null";
    EXPECT_EQ(room, std::string(room.size(), '\x7E')) << "wrote for a line it did not take";
    return got;
  }
  got.text.assign(out, end);
  // Nothing before the room, nor more than 16 bytes past the end given.
  EXPECT_EQ(room.substr(0, 32), std::string(32, '\x7E'));
  const std::size_t past = static_cast<std::size_t>(end - room.data()) + 16;
  EXPECT_EQ(room.substr(past), std::string(room.size() - past, '\x7E'));
  // The words after, where they stand in the line, as offsets from it.
  for (std::size_t k = copied + 1; k <= count && k <= kMaxWords; ++k) {
    const std::string_view w = got.words[k];
    got.words.Items[k - 1] =
        w.empty() ? w : line.substr(static_cast<std::size_t>(w.data() - in.data()), w.size());
  }
  return got;
}

TEST(CopyWords, WritesTheWordsAsSplitWordsMakesThemEachWithABlank) {
  const std::string w24(24, 'p'), w25(25, 'q'), w26(26, 'r'), w40(40, 's');
  const std::string spaced = "1 2 Hawk 1.00 2.00 3.00 0.00 Cargo 0.00 5.00";  // 44 characters
  // A line of `n` characters: `text` and blanks after it.
  const auto padded = [](std::string text, std::size_t n) { return text.resize(n, ' '), text; };
  struct Case {
    std::string line;
    std::size_t copied;
    std::string want;  // "null": not taken
  } cases[] = {
      {"a  b\tc d", 2, "a b "},
      {"a b c\td  e", 3, "a b c "},
      {"a\tb c", 3, "a b c "},
      {"  a b c", 3, "a b c "},  // blanks before the first word
      {"a b", 3, "a b  "},       // fewer words than asked: a blank for each missing
      {"", 2, "  "},
      {" \t ", 1, " "},
      {"a b", 0, ""},
      {"a " + w24 + " " + w25 + " c", 4, "a " + w24 + " " + w25 + " c "},
      {"a " + w26 + " c", 3, "a " + w26.substr(1) + " c "},  // a word cut to 25
      {"a b " + w26, 3, "a b " + w26.substr(1) + " "},       // the last of them cut
      {w40 + "\t" + w26, 2, w40.substr(15) + " " + w26.substr(1) + " "},
      {std::string(63, 'z'), 1, std::string(25, 'z') + " "},
      {spaced + "   ", 10, spaced + " "},  // trailing blanks
      {spaced + "\t", 10, spaced + " "},
      {"1    2    Hawk    1.00   2.00\t3.00 0.00 Cargo 0.00 5.00", 10, spaced + " "},
      // Lines of 63 to 128 characters, a word across the 64th character.
      {padded(spaced, 63), 10, spaced + " "},
      {padded(spaced, 64), 10, spaced + " "},
      {padded(spaced, 65), 10, spaced + " "},
      {padded(spaced + std::string(15, ' ') + w25, 127), 11, spaced + " " + w25 + " "},
      {padded(std::string(60, ' ') + "abcdefgh", 127), 2, "abcdefgh  "},
      {std::string(62, ' ') + w26 + " x", 2, w26.substr(1) + " x "},
      {std::string(127, ' '), 1, " "},
      {padded(spaced, 128), 10, "null"},
  };
  for (const Case& c : cases) {
    const Copied got = CopyOf(c.line, c.copied, c.copied + 2);
    EXPECT_EQ(got.text, c.want) << "\"" << c.line << "\", " << c.copied;
    if (c.want != "null") {
      EXPECT_EQ(got.text, CopiedWords(c.line, c.copied)) << "\"" << c.line << "\"";
    }
  }
  EXPECT_EQ(CopyOf("a b", 4, 3).text, "null");  // more words to copy than words asked for
  // The words after the copied ones, where they stand in the line.
  for (const std::string& line : {spaced + " 7.5 Mars x", padded(spaced + "  7.5\tMars x", 100)}) {
    const Copied got = CopyOf(line, 10, 12);
    EXPECT_EQ(got.words[11], "7.5");
    EXPECT_EQ(got.words[12], "Mars");
    EXPECT_EQ(got.words[12].data(), line.data() + line.find("Mars"));
  }
}

TEST(CopyWords, AgreesWithSplitWordsOnRandomLines) {
  // Words one blank apart (copied in one piece) or in columns, of 1 to 27
  // characters, bytes one bit away from a blank or a TAB, lines of every
  // length to past 128.
  const std::string alphabet = std::string("ab\x89\xA0\x08\x21\x1F\x00\x29", 9);
  std::uint64_t state = 7;
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state >> 33);
  };
  for (int r = 0; r < 30000; ++r) {
    std::string line(next() % 4 == 0 ? next() % 3 : 0, ' ');
    const bool columns = r % 3 == 0;
    const std::size_t length = next() % 140;
    while (line.size() < length) {
      const std::size_t size = next() % 8 == 0 ? 23 + next() % 5 : 1 + next() % 6;
      for (std::size_t i = 0; i < size; ++i) line += alphabet[next() % alphabet.size()];
      line.append(columns ? 1 + next() % 6 : next() % 24 == 0 ? 2 : 1, ' ');
      if (next() % 16 == 0) line.back() = '\t';
    }
    if (next() % 2 == 0) line.resize(length);
    const std::size_t copied = next() % 12, count = copied + next() % 6;
    const Copied got = CopyOf(line, copied, count);
    if (line.size() >= 128) {
      ASSERT_EQ(got.text, "null") << "line " << r;
      continue;
    }
    ASSERT_EQ(got.text, CopiedWords(line, copied)) << "line " << r << ": \"" << line << "\"";
    WordViews want;
    SplitWords(line, want);
    for (std::size_t k = copied + 1; k <= count && k <= kMaxWords; ++k) {
      ASSERT_EQ(got.words[k], want[k]) << "word " << k << " of line " << r;
      ASSERT_EQ(got.words[k].data(), want[k].data()) << "word " << k << " of line " << r;
    }
  }
}

TEST(ToInt, ReadsDecimalAndHexWholeNumbers) {
  struct Case {
    std::string_view text;
    std::int32_t want;
  } cases[] = {
      {"42", 42},
      {" -7", -7},
      {"   +15", 15},
      {"0042", 42},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$1F", 31},
      {"$1f", 31},
      {"$aBc", 0xABC},
      {"-$1F", -31},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"-$FFFFFFFF", 1},
      {"$000000000000FF", 255},  // leading zeros are not significant digits
      {" $7FFFFFFF", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(ToInt(c.text), c.want) << "text: \"" << c.text << "\"";
}

TEST(ToInt, AnythingButAWholeNumberGivesZero) {
  const std::string_view cases[] = {
      "",           "+",          "-",          " ",           "$",
      "-$",         "3000000000", "2147483648", "-2147483649", "99999999999999999999999",
      "$100000000",  // nine significant hexadecimal digits
      "42x",        "12,5",       "7.",         "1e3",         "12 ",
      "\t5",  // only blanks are skipped
      "- 5",        "+-5",        "$G",         "$-1",         "0x1F",
      "1F",         "$1F ",
  };
  for (std::string_view c : cases) EXPECT_EQ(ToInt(c), 0) << "text: \"" << c << "\"";
}

TEST(IntText, WritesDecimalWithoutBlanksOrLeadingZeros) {
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(7), "7");
  EXPECT_EQ(IntText(-12), "-12");
  EXPECT_EQ(IntText(2147483647), "2147483647");
  EXPECT_EQ(IntText(-2147483647 - 1), "-2147483648");
  const std::int16_t small = -300;  // 16-bit values widen with their sign
  EXPECT_EQ(IntText(small), "-300");
}

TEST(PadInt, FillsInFrontUpToWidthAndNeverCuts) {
  struct Case {
    std::int32_t n;
    std::uint16_t width;
    char fill;
    std::string_view want;
  } cases[] = {
      {7, 3, '0', "007"},  {1234, 3, '0', "1234"}, {123, 3, '0', "123"},
      {-5, 3, '0', "0-5"}, {42, 5, ' ', "   42"},  {5, 0, ' ', "5"},
      {0, 1, '0', "0"},    {0, 2, '0', "00"},      {-2147483647 - 1, 12, '*', "*-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadInt(c.n, c.width, c.fill), c.want) << c.n << " width " << c.width;
  }
}

TEST(SquashedEquals, DropsEveryCodeUpTo32) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"Status of Players\t", "StatusofPlayers"},
      {"a\rb\nc\x01"
       "d\x1F"
       "e",
       "abcde"},
      {"\x7F\x80\xFF ~!", "\x7F\x80\xFF~!"},  // codes above 32 stay, high bytes too
      {"\0a"s, "a"},
      {" \t ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(SquashedEquals(c.text, c.want)) << "text: \"" << c.text << "\"";
    // Exactly that form: neither one character more nor one less.
    EXPECT_FALSE(SquashedEquals(c.text, c.want + "x")) << "text: \"" << c.text << "\"";
    if (!c.want.empty()) {
      EXPECT_FALSE(SquashedEquals(c.text, c.want.substr(0, c.want.size() - 1)))
          << "text: \"" << c.text << "\"";
    }
  }
  EXPECT_FALSE(SquashedEquals("Status of players", "StatusofPlayers"));  // with case
}

TEST(BlankFreeStartsWith, ComparesTheBeginningOfTheBlankFreeForm) {
  struct Case {
    std::string_view text;
    std::string_view prefix;
    bool want;
  } cases[] = {
      {"Status of Players", "StatusofPlayers", true},
      {"  Status  of Players  and more", "StatusofPlayers", true},
      {"\tS t a t u s\tofPlayers", "StatusofPlayers", true},
      {"N D W S C P I # R", "NDWSCPI#R", true},
      {"Status of Player", "StatusofPlayers", false},
      {"status of Players", "StatusofPlayers", false},
      {"Status\rof Players", "StatusofPlayers", false},
      {"xStatus of Players", "StatusofPlayers", false},
      {"", "StatusofPlayers", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlankFreeStartsWith(c.text, c.prefix), c.want)
        << "\"" << c.text << "\" / " << c.prefix;
  }
}

}  // namespace
}  // namespace orv
