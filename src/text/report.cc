#include "text/report.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace orv {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';  // Ctrl-Z

// The loop every search shares: reads lines until one fits or the end is
// reached, then decides by the end alone. The lines are tested where they
// stand in the report; `last` is the line read last, the one that fit on
// success. On failure the report is rewound.
template <typename Fits>
bool SearchLines(SourceReport& report, std::string_view& last, Fits fits) {
  for (;;) {
    last = report.NextLine();
    if (fits(last)) break;
    if (report.AtEnd()) break;
  }
  if (report.AtEnd()) {
    report.Rewind();
    return false;
  }
  return true;
}

// The first CR in [begin, end), or end. Lines are short, so eight bytes are
// tested at a time in place of a library call per line.
const char* FindCarriageReturn(const char* begin, const char* end) {
  const char* p = begin;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    constexpr std::uint64_t kReturns = kOnes * static_cast<unsigned char>(kCarriageReturn);
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t x = word ^ kReturns;  // a CR byte becomes 0
      // The lowest marked byte is the first 0 byte; marks above it may be false.
      const std::uint64_t zeros = (x - kOnes) & ~x & kHighs;
      if (zeros != 0) return p + std::countr_zero(zeros) / 8;
    }
  }
  while (p < end && *p != kCarriageReturn) ++p;
  return p;
}

}  // namespace

void SourceReport::Load(std::string bytes) {
  bytes_ = std::move(bytes);
  const void* z = std::memchr(bytes_.data(), kEndOfFile, bytes_.size());
  end_ = z ? static_cast<std::size_t>(static_cast<const char*>(z) - bytes_.data()) : bytes_.size();
  pos_ = 0;
}

std::string_view SourceReport::NextLine() {
  if (pos_ >= end_) return {};
  const char* begin = bytes_.data() + pos_;
  const std::size_t left = end_ - pos_;
  const std::size_t length =
      static_cast<std::size_t>(FindCarriageReturn(begin, begin + left) - begin);
  pos_ += length;
  if (pos_ < end_) {  // at a CR: pass over it and one LF after it
    ++pos_;
    if (pos_ < end_ && bytes_[pos_] == kLineFeed) ++pos_;
  }
  return std::string_view(begin, length < kMaxLineLength ? length : kMaxLineLength);
}

void SourceReport::SkipToLineWith(std::string_view text, std::size_t from) {
  const char* const first = bytes_.data() + pos_;
  const char* const last = bytes_.data() + end_;
  const std::string_view rest(first, end_ - pos_);
  for (std::size_t at = 0;;) {
    // string_view::find, which every C++ library has: it looks for the first
    // character (memchr), then compares the rest.
    at = rest.find(text, at);
    if (at == std::string_view::npos) {
      pos_ = end_;
      return;
    }
    const char* hit = first + at;
    // The line would begin `from` characters before the hit: at the current
    // position, or right after a CR and the one LF that may follow it, with
    // no CR between it and the end of the hit.
    if (static_cast<std::size_t>(hit - first) >= from) {
      const char* start = hit - from;
      const bool line_start =
          start == first ||
          (start[-1] == kCarriageReturn && !(start < last && *start == kLineFeed)) ||
          (start[-1] == kLineFeed && start - 1 > first && start[-2] == kCarriageReturn);
      if (line_start && std::find(start, hit + text.size(), kCarriageReturn) == hit + text.size()) {
        pos_ = static_cast<std::size_t>(start - bytes_.data());
        return;
      }
    }
    ++at;
  }
}

bool FindLineAt(SourceReport& report, std::string_view text, int column, SearchFrom from,
                Text& line) {
  line.Clear();
  if (from == SearchFrom::kFirstLine) report.Rewind();
  const std::size_t offset = static_cast<std::size_t>(column - 1);
  // Only a line that holds the text can fit; the lines before the first such
  // line need not be read one by one.
  if (!text.empty() && offset + text.size() <= kMaxLineLength) report.SkipToLineWith(text, offset);
  std::string_view read;
  bool ok = SearchLines(report, read, [&](std::string_view s) {
    return s.size() >= offset + text.size() && s.substr(offset, text.size()) == text;
  });
  if (ok) line.Assign(read);
  return ok;
}

bool FindLineEnd(SourceReport& report, std::string_view text, SearchFrom from, Text& line) {
  line.Clear();
  if (from == SearchFrom::kFirstLine) report.Rewind();
  std::string_view read;
  // The last character first: it rules out nearly every line without a call.
  bool ok = SearchLines(report, read, [&](std::string_view s) {
    return text.empty() || (!s.empty() && s.back() == text.back() && s.ends_with(text));
  });
  if (ok) line.Assign(read);
  return ok;
}

bool FindSectionFromStart(SourceReport& report, std::string_view text, Text& line) {
  report.Rewind();
  std::string_view read;
  bool ok =
      SearchLines(report, read, [&](std::string_view s) { return BlankFreeStartsWith(s, text); });
  line.Assign(read);  // on failure, the last line read
  return ok;
}

bool FindNextSection(SourceReport& report, std::string_view text, Text& line) {
  line.Clear();
  std::string_view read;
  bool ok =
      SearchLines(report, read, [&](std::string_view s) { return BlankFreeStartsWith(s, text); });
  if (ok) line.Assign(read);
  return ok;
}

}  // namespace orv
