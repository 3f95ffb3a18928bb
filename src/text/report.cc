#include "text/report.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orv {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';  // Ctrl-Z

// The loop every search shares, run on the index: the first line from the
// current one on for which `fits` holds. A line that fits only as the
// report's last line is not found, since reading it reaches the end. On
// success the report stands at the line after the one found; on failure it
// is rewound. `fits` gets a line's entry, to rule it out cheaply, and its
// number, to read its characters when the entry cannot.
template <typename Fits>
FoundLine SearchLines(SourceReport& report, Fits fits) {
  const std::size_t count = report.LineCount();
  for (std::size_t k = report.NextLineNumber(); k < count; ++k) {
    if (!fits(report.Entry(k), k)) continue;
    if (k + 1 == count) break;
    report.MoveTo(k + 1);
    return report.LineAt(k);
  }
  report.Rewind();
  return std::nullopt;
}

// What an entry tells of BlankFreeStartsWith(line, text): false when the
// first two characters that are neither blank nor TAB rule the line out. (A
// line that fits has them, equal to the text's; the 0 of a line without
// them can only let a line through that the full test then turns down.)
bool MayStartBlankFree(const SourceReport::LineEntry& e, std::string_view text) {
  for (std::size_t i = 0; i < 2 && i < text.size(); ++i) {
    if (e.Solid[i] != text[i]) return false;
  }
  return true;
}

FoundLine FindSection(SourceReport& report, std::string_view text) {
  return SearchLines(report, [&](const SourceReport::LineEntry& e, std::size_t k) {
    return MayStartBlankFree(e, text) && BlankFreeStartsWith(report.LineAt(k), text);
  });
}

// The entry of a line of `length` characters at `begin`.
SourceReport::LineEntry MakeEntry(const char* data, std::size_t begin, std::size_t length) {
  const char* const line = data + begin;
  const std::size_t kept = length < kMaxLineLength ? length : kMaxLineLength;
  SourceReport::LineEntry e{static_cast<std::uint32_t>(begin),
                            static_cast<std::uint8_t>(kept),
                            kept != 0 ? line[kept - 1] : '\0',
                            {'\0', '\0'}};
  for (std::size_t i = 0, solid = 0; i < kept && solid < 2; ++i) {
    if (!IsBlankOrTab(line[i])) e.Solid[solid++] = line[i];
  }
  return e;
}

}  // namespace

void SourceReport::Load(std::string bytes) {
  bytes_ = std::move(bytes);
  if (bytes_.size() > kMaxBytes) bytes_.resize(kMaxBytes);
  lines_.clear();
  next_ = 0;
  const char* const data = bytes_.data();
  const void* z = std::memchr(data, kEndOfFile, bytes_.size());
  end_ = z ? static_cast<std::size_t>(static_cast<const char*>(z) - data) : bytes_.size();
  const std::size_t end = end_;
  // Room for lines of 16 characters on average: the room no line takes is
  // never touched, and only a report of shorter lines grows the index.
  lines_.reserve(end / 16 + 1);

  // Every CR ends the line begun at `begin`; the next begins after the CR
  // and after one LF that follows it. The library's search for a byte beats
  // any loop of ours, even for lines of a few dozen characters.
  std::size_t begin = 0;
  while (const void* found = std::memchr(data + begin, kCarriageReturn, end - begin)) {
    const auto cr = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    lines_.push_back(MakeEntry(data, begin, cr - begin));
    begin = cr + 1;
    if (begin < end && data[begin] == kLineFeed) ++begin;
  }
  if (begin < end) lines_.push_back(MakeEntry(data, begin, end - begin));
}

std::size_t SourceReport::NextLineHolding(std::string_view text) const {
  const std::string_view bytes(bytes_.data(), end_);
  const std::size_t count = lines_.size();
  std::size_t k = next_;
  while (k < count) {
    const std::size_t at = bytes.find(text, lines_[k].Begin);
    if (at == std::string_view::npos) break;
    // The line that holds `at`: the last one that begins at or before it.
    const auto after =
        std::upper_bound(lines_.begin() + static_cast<std::ptrdiff_t>(k), lines_.end(), at,
                         [](std::size_t offset, const LineEntry& e) { return offset < e.Begin; });
    k = static_cast<std::size_t>(after - lines_.begin()) - 1;
    // Found past the 255 characters a line keeps, it is not there.
    if (at + text.size() <= lines_[k].Begin + std::size_t{lines_[k].Length}) return k;
    ++k;
  }
  return count;
}

FoundLine FindLineAt(SourceReport& report, std::string_view text, int column, SearchFrom from) {
  if (from == SearchFrom::kFirstLine) report.Rewind();
  const std::size_t offset = static_cast<std::size_t>(column - 1);
  // A text at column 1 that begins with neither blank nor TAB begins the
  // line's blank-free form too.
  const bool first_solid = offset == 0 && !text.empty() && !IsBlankOrTab(text[0]);
  return SearchLines(report, [&](const SourceReport::LineEntry& e, std::size_t k) {
    if (e.Length < offset || e.Length - offset < text.size()) return false;
    if (first_solid && e.Solid[0] != text[0]) return false;
    return report.LineAt(k).substr(offset, text.size()) == text;
  });
}

FoundLine FindLineEnd(SourceReport& report, std::string_view text, SearchFrom from) {
  if (from == SearchFrom::kFirstLine) report.Rewind();
  return SearchLines(report, [&](const SourceReport::LineEntry& e, std::size_t k) {
    if (text.empty()) return true;
    return e.Length >= text.size() && e.Last == text.back() && report.LineAt(k).ends_with(text);
  });
}

FoundLine FindSectionFromStart(SourceReport& report, std::string_view text) {
  report.Rewind();
  return FindSection(report, text);
}

FoundLine FindNextSection(SourceReport& report, std::string_view text) {
  return FindSection(report, text);
}

}  // namespace orv
