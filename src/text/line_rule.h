// How a report's bytes fall into lines, the one rule every reader of them
// keeps (SourceReport's index, the look at a report's first lines, the
// mending of line ends):
//
// A line runs up to the next CR, the next Ctrl-Z or the end of the bytes; a
// CR and one LF right after it end the line and are passed over, while a
// lone LF is an ordinary character. A line keeps its first 255 characters
// (kMaxLineLength) and the rest of it is passed over. The first Ctrl-Z ends
// the report: nothing after it is read.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "text/text.h"

namespace orv {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kEndOfFile = '\x1A';  // Ctrl-Z

// Where the report held by `bytes` ends: at its first Ctrl-Z, or at its end.
inline std::size_t ReportEnd(std::string_view bytes) {
  const void* z = std::memchr(bytes.data(), kEndOfFile, bytes.size());
  return z ? static_cast<std::size_t>(static_cast<const char*>(z) - bytes.data()) : bytes.size();
}

// The lines of a report one after the other, without an index: for a look
// at its first lines, which stops when it has seen enough.
// Example: "a\r\nb\nc\rd" -> "a", "b\nc", "d".
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : data_(bytes.data()), end_(ReportEnd(bytes)) {}

  // The next line, its kept characters; false when none is left.
  bool Next(std::string_view& line) {
    if (begin_ >= end_) return false;
    const void* cr = std::memchr(data_ + begin_, kCarriageReturn, end_ - begin_);
    std::size_t stop = end_;
    std::size_t next = end_;
    if (cr) {
      stop = static_cast<std::size_t>(static_cast<const char*>(cr) - data_);
      next = stop + 1;
      if (next < end_ && data_[next] == kLineFeed) ++next;
    }
    const std::size_t length = stop - begin_;
    line = std::string_view(data_ + begin_, length < kMaxLineLength ? length : kMaxLineLength);
    begin_ = next;
    return true;
  }
  // True when the line read last was the last one.
  bool AtEnd() const { return begin_ >= end_; }

 private:
  const char* data_;
  std::size_t end_;
  std::size_t begin_ = 0;
};

}  // namespace orv
