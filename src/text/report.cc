#include "text/report.h"

#include <cstring>

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';  // Ctrl-Z

// The loop every search shares: reads lines into a buffer of its own until one
// fits or the end is reached, then decides by the end alone. On success the
// line that fit is left in `found`; on failure the report is rewound.
template <typename Fits>
bool SearchLines(SourceReport& report, Text& found, Fits fits) {
  for (;;) {
    report.ReadLine(found);
    if (fits(found.view())) break;
    if (report.AtEnd()) break;
  }
  if (report.AtEnd()) {
    report.Rewind();
    return false;
  }
  return true;
}

}  // namespace

void SourceReport::Load(std::string bytes) {
  bytes_ = std::move(bytes);
  const void* z = std::memchr(bytes_.data(), kEndOfFile, bytes_.size());
  end_ = z ? static_cast<std::size_t>(static_cast<const char*>(z) - bytes_.data()) : bytes_.size();
  pos_ = 0;
}

void SourceReport::ReadLine(Text& line) {
  if (pos_ >= end_) {
    line.Clear();
    return;
  }
  const char* begin = bytes_.data() + pos_;
  const std::size_t left = end_ - pos_;
  const void* cr = std::memchr(begin, kCarriageReturn, left);
  const std::size_t length = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : left;
  line.Assign(std::string_view(begin, length));
  pos_ += length;
  if (pos_ < end_) {  // at a CR: pass over it and one LF after it
    ++pos_;
    if (pos_ < end_ && bytes_[pos_] == kLineFeed) ++pos_;
  }
}

bool FindLineAt(SourceReport& report, std::string_view text, int column, bool rewind, Text& line) {
  line.Clear();
  if (rewind) report.Rewind();
  Text read;
  const std::size_t from = static_cast<std::size_t>(column - 1);
  bool ok = SearchLines(report, read, [&](std::string_view s) {
    return s.size() >= from + text.size() && s.substr(from, text.size()) == text;
  });
  if (ok) line = read;
  return ok;
}

bool FindLineEnd(SourceReport& report, std::string_view text, bool rewind, Text& line) {
  line.Clear();
  if (rewind) report.Rewind();
  Text read;
  bool ok = SearchLines(report, read, [&](std::string_view s) { return s.ends_with(text); });
  if (ok) line = read;
  return ok;
}

bool FindSectionFromStart(SourceReport& report, std::string_view text, Text& line) {
  report.Rewind();
  return SearchLines(report, line,
                     [&](std::string_view s) { return BlankFreeStartsWith(s, text); });
}

bool FindNextSection(SourceReport& report, std::string_view text, Text& line) {
  line.Clear();
  Text read;
  bool ok = SearchLines(report, read,
                        [&](std::string_view s) { return BlankFreeStartsWith(s, text); });
  if (ok) line = read;
  return ok;
}
