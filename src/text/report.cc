#include "text/report.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace orv {

namespace {

// Loading looks for the Ctrl-Z a block ahead of the line ends, so that each
// block is searched for both while it is in the cache.
constexpr std::size_t kLoadBlock = 16 * 1024;

// The loop every search shares: the first line from the current one on for
// which `fits` holds, taking the candidates `next(k)` gives (the first
// candidate from line k on, or LineCount() when there is none). A line that
// fits only as the report's last line is not found, since reading it reaches
// the end. On success the report stands at the line after the one found; on
// failure it is rewound.
template <typename Next, typename Fits>
FoundLine SearchLines(SourceReport& report, Next next, Fits fits) {
  const std::size_t count = report.LineCount();
  for (std::size_t k = next(report.NextLineNumber()); k < count; k = next(k + 1)) {
    if (!fits(k)) continue;
    if (k + 1 == count) break;
    report.MoveTo(k + 1);
    return report.LineAt(k);
  }
  report.Rewind();
  return std::nullopt;
}

// A search among the lines that hold `text`, found by the byte search.
template <typename Fits>
FoundLine SearchHolding(SourceReport& report, std::string_view text, Fits fits) {
  return SearchLines(
      report, [&](std::size_t k) { return report.LineHolding(text, k); }, fits);
}

// A search that tests every line.
template <typename Fits>
FoundLine SearchEvery(SourceReport& report, Fits fits) {
  return SearchLines(
      report, [](std::size_t k) { return k; }, fits);
}

// A search for lines whose first character is `first` (a blank or TAB
// too, when `or_blank`) and for which `fits` holds: the first byte rules
// most lines out before `fits` reads them. (An empty line's first byte is
// its CR, which no line holds, so `fits` turns it down.)
template <typename Fits>
FoundLine SearchFirst(SourceReport& report, char first, bool or_blank, Fits fits) {
  return SearchEvery(report, [&](std::size_t k) {
    const char c = report.FirstByte(k);
    return (c == first || (or_blank && IsBlankOrTab(c))) && fits(k);
  });
}

FoundLine FindSection(SourceReport& report, std::string_view text) {
  const auto fits = [&](std::size_t k) { return BlankFreeStartsWith(report.LineAt(k), text); };
  if (text.empty() || IsBlankOrTab(text[0])) return SearchEvery(report, fits);
  // A line that fits begins with the text's first character, or with a
  // blank or TAB.
  return SearchFirst(report, text[0], true, fits);
}

// The CRs among the `n` bytes at `data`: a loop the compiler does many
// bytes a step.
std::size_t CountReturns(const char* data, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += data[i] == kCarriageReturn;
  return count;
}

}  // namespace

std::uint32_t* SourceReport::GrowIndex(BlockSource& blocks, std::size_t from) {
  const std::size_t count = index_.size() / sizeof(std::uint32_t);
  const std::size_t room = count + CountReturns(bytes_.data() + from, bytes_.size() - from) + 1;
  if (room > SIZE_MAX / sizeof(std::uint32_t)) throw std::bad_alloc();
  ByteBlock larger = blocks.Allocate(room * sizeof(std::uint32_t));
  std::memcpy(larger.data(), index_.data(), count * sizeof(std::uint32_t));
  index_ = std::move(larger);
  return reinterpret_cast<std::uint32_t*>(index_.data()) + count;
}

void SourceReport::Load(ByteBlock bytes, BlockSource* blocks) {
  bytes_ = std::move(bytes);
  if (bytes_.size() > kMaxBytes) bytes_.resize(kMaxBytes);
  index_ = ByteBlock();  // the old index goes before the new one comes
  line_count_ = 0;
  next_ = 0;
  const char* const data = bytes_.data();
  const std::size_t size = bytes_.size();
  BlockSource free_store;
  BlockSource& source = blocks != nullptr ? *blocks : free_store;
  // Room for lines of 32 characters on average: the room no line takes is
  // never touched. A report of shorter lines moves its index once, into a
  // block with room for exactly the lines that can still come, counted then
  // (GrowIndex): never block after block, and never more than an eighth of
  // the report's size beside the full index (a report of nothing but CR LF
  // takes its size, the index twice that, and that eighth). The loop keeps
  // only the entry written next and the end of the room.
  index_ = source.Allocate((size / 32 + 1) * sizeof(std::uint32_t));
  auto* entry = reinterpret_cast<std::uint32_t*>(index_.data());
  const std::uint32_t* room_end = Begins() + index_.size() / sizeof(std::uint32_t);
  const auto add_line = [&](std::size_t begin) {
    if (entry == room_end) [[unlikely]] {
      entry = GrowIndex(source, begin);
      room_end = Begins() + index_.size() / sizeof(std::uint32_t);
    }
    *entry++ = static_cast<std::uint32_t>(begin);
  };

  // [0, clear) holds no Ctrl-Z; `found_end` once clear is the report's end.
  std::size_t clear = 0;
  bool found_end = false;
  const auto look_ahead = [&] {
    const std::size_t to = clear + kLoadBlock < size ? clear + kLoadBlock : size;
    if (const void* z = std::memchr(data + clear, kEndOfFile, to - clear)) {
      clear = static_cast<std::size_t>(static_cast<const char*>(z) - data);
      found_end = true;
    } else {
      clear = to;
      found_end = to == size;
    }
  };
  look_ahead();
  // Every CR ends the line begun at `begin`; the next begins after the CR
  // and after one LF that follows it. The library's search for a byte beats
  // any loop of ours, even for lines of a few dozen characters.
  std::size_t begin = 0, from = 0;
  for (;;) {
    const void* found = std::memchr(data + from, kCarriageReturn, clear - from);
    if (found == nullptr) {
      if (found_end) break;
      from = clear;
      look_ahead();
      continue;
    }
    const auto cr = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    add_line(begin);
    last_end_ = cr;
    begin = cr + 1;
    if (begin == clear && !found_end) look_ahead();
    if (begin < clear && data[begin] == kLineFeed) ++begin;
    from = begin;
  }
  end_ = clear;
  if (begin < end_) {
    add_line(begin);
    last_end_ = end_;
  }
  line_count_ = static_cast<std::size_t>(entry - Begins());
}

std::size_t SourceReport::LineHolding(std::string_view text, std::size_t from) const {
  const std::string_view bytes(bytes_.data(), end_);
  const std::uint32_t* const begins = Begins();
  const std::size_t count = line_count_;
  std::size_t k = from;
  while (k < count) {
    const std::size_t at = bytes.find(text, begins[k]);
    if (at == std::string_view::npos) break;
    // The line that holds `at`, the last one that begins at or before it:
    // found by steps that double from line k, then halved.
    std::size_t step = 1;
    while (k + step < count && begins[k + step] <= at) {
      k += step;
      step *= 2;
    }
    k = static_cast<std::size_t>(
            std::upper_bound(begins + k, begins + std::min(k + step, count), at) - begins) -
        1;
    // Found past the 255 characters a line keeps, or across its end, it is
    // not there.
    if (at + text.size() <= begins[k] + LineAt(k).size()) return k;
    ++k;
  }
  return count;
}

FoundLine FindLineAt(SourceReport& report, std::string_view text, int column, SearchFrom from) {
  if (from == SearchFrom::kFirstLine) report.Rewind();
  const std::size_t offset = static_cast<std::size_t>(column - 1);
  const auto fits = [&](std::size_t k) {
    const std::string_view line = report.LineAt(k);
    return line.size() >= offset && line.size() - offset >= text.size() &&
           line.substr(offset, text.size()) == text;
  };
  if (text.empty()) return SearchEvery(report, fits);
  // At column 1 the first byte rules lines out; further in, the lines that
  // hold the text are found by the byte search.
  if (offset == 0) return SearchFirst(report, text[0], false, fits);
  return SearchHolding(report, text, fits);
}

FoundLine FindLineEnd(SourceReport& report, std::string_view text, SearchFrom from) {
  if (from == SearchFrom::kFirstLine) report.Rewind();
  if (text.empty()) return SearchEvery(report, [](std::size_t) { return true; });
  return SearchHolding(report, text,
                       [&](std::size_t k) { return report.LineAt(k).ends_with(text); });
}

FoundLine FindSectionFromStart(SourceReport& report, std::string_view text) {
  report.Rewind();
  return FindSection(report, text);
}

FoundLine FindNextSection(SourceReport& report, std::string_view text) {
  return FindSection(report, text);
}

bool IsHeaderLine(const WordViews& words) { return words[1] == "Orvane" && words[6] == "Report"; }

bool IsHeaderLine(std::string_view line) {
  WordViews words;
  SplitWords(line, words, 6);
  return IsHeaderLine(words);
}

FoundLine FindHeaderLine(SourceReport& report) {
  WordViews words;
  for (;;) {
    const std::string_view line = report.NextLine();
    SplitWords(line, words, 6);
    if (report.AtEnd()) return std::nullopt;
    if (IsHeaderLine(words)) return line;
  }
}

ReportHeader ReadHeaderWords(std::string_view header_line) {
  WordViews words;
  SplitWords(header_line, words, 8);
  return ReportHeader{std::string(words[3]), std::string(words[8]),
                      static_cast<std::int16_t>(ToInt(words[5]))};
}

}  // namespace orv
