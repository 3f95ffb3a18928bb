#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The piece SplitSpacedWords should find, from SplitWords' words: words 1
// to `spaced` whole and one blank apart, in a line of fewer than 64
// characters; empty otherwise.
std::string_view SpacedPiece(std::string_view line, std::size_t spaced) {
  if (line.size() >= 64) return {};
  WordViews w;
  SplitWords(line, w);
  const std::string_view last = w[spaced];
  if (last.empty()) return {};
  for (std::size_t k = 1; k < spaced; ++k) {
    const char* const gap = w[k].data() + w[k].size();
    if (w[k + 1].data() != gap + 1 || *gap != ' ') return {};
  }
  const char* const end = last.data() + last.size();
  if (end != line.data() + line.size() && !IsBlankOrTab(*end)) return {};  // cut to 25
  return std::string_view(w[1].data(), static_cast<std::size_t>(end - w[1].data()));
}

TEST(SplitSpacedWords, TakesOnlyWordsOneBlankApartAndTheWordsAfterThem) {
  const std::string run26(26, 'x'), run25(25, 'y');
  struct Case {
    std::string line;
    std::size_t spaced;
    std::string piece;  // empty: not taken
  } cases[] = {
      {"a b c\td  e", 3, "a b c"},
      {"  a b c", 3, "a b c"},       // blanks before the first word
      {"a b c", 3, "a b c"},         // the third word ends the line
      {"a b", 3, ""},                // too few words
      {"a  b c d", 3, ""},           // two blanks
      {"a\tb c d", 3, ""},           // a TAB
      {"a " + run26 + " c", 3, ""},  // a word cut to 25
      {"a b " + run26, 3, ""},       // the last of them cut
      {"a " + run25 + " c d", 3, "a " + run25 + " c"},
      {"", 1, ""},
      {" \t ", 1, ""},
      {std::string(63, 'z'), 1, ""},        // cut to 25
      {std::string(64, ' ') + "a", 1, ""},  // 64 characters and more
  };
  for (const Case& c : cases) {
    WordViews words;
    EXPECT_EQ(SplitSpacedWords(c.line, c.spaced, words, 5), c.piece) << "\"" << c.line << "\"";
    EXPECT_EQ(SpacedPiece(c.line, c.spaced), c.piece) << "\"" << c.line << "\"";
  }
  // Random lines: the same piece as SplitWords' words give, and then the
  // same words after it, where they stand.
  const std::string alphabet = std::string("   \tab\x89\xA0\x08\x21\x1F\x00", 12);
  std::uint64_t state = 7;
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state >> 33);
  };
  int taken = 0;
  for (int r = 0; r < 20000; ++r) {
    std::string line;
    const std::size_t length = next() % 70;
    while (line.size() < length) {
      const char c = alphabet[next() % 12];
      line.append(c != ' ' && next() % 16 == 0 ? 26 : 1, c);
    }
    const std::size_t spaced = 1 + next() % 4, count = spaced + next() % 4;
    WordViews words, want;
    const std::string_view piece = SplitSpacedWords(line, spaced, words, count);
    ASSERT_EQ(piece, SpacedPiece(line, spaced)) << "line " << r;
    ASSERT_TRUE(piece.empty() || piece.data() >= line.data()) << "line " << r;
    if (piece.empty()) continue;
    ++taken;
    SplitWords(line, want, count);
    for (std::size_t k = spaced + 1; k <= count; ++k) {
      ASSERT_EQ(words[k], want[k]) << "word " << k << " of line " << r;
      ASSERT_EQ(words[k].data(), want[k].data()) << "word " << k << " of line " << r;
    }
  }
  EXPECT_GT(taken, 1000);  // the lines taken were not only the trivial ones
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
