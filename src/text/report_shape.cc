#include "text/report_shape.h"

#include <cstddef>
#include <cstring>

#include "text/text.h"

namespace orv {
namespace {

// The lines of the bytes, one after the other, as SourceReport indexes them.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : data_(bytes.data()) {
    const void* z = std::memchr(data_, '\x1A', bytes.size());
    end_ = z ? static_cast<std::size_t>(static_cast<const char*>(z) - data_) : bytes.size();
  }

  // The next line, cut to 255 characters; false when none is left.
  bool Next(std::string_view& line) {
    if (begin_ >= end_) return false;
    const void* cr = std::memchr(data_ + begin_, '\r', end_ - begin_);
    std::size_t stop = end_;
    std::size_t next = end_;
    if (cr) {
      stop = static_cast<std::size_t>(static_cast<const char*>(cr) - data_);
      next = stop + 1;
      if (next < end_ && data_[next] == '\n') ++next;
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
  std::size_t end_ = 0;
  std::size_t begin_ = 0;
};

}  // namespace

bool IsHeaderLine(std::string_view line) {
  return WordAt(line, 1) == "Orvane" && WordAt(line, 6) == "Report";
}

ReportShape FindReportShape(std::string_view bytes) {
  LineReader reader(bytes);
  std::string_view line;
  for (;;) {
    if (!reader.Next(line) || reader.AtEnd()) return ReportShape::kNoHeader;
    if (IsHeaderLine(line)) break;
  }
  while (reader.Next(line) && !reader.AtEnd()) {
    if (BlankFreeStartsWith(line, "StatusofPlayers")) return ReportShape::kHeaderAndStatus;
  }
  return ReportShape::kHeaderOnly;
}

}  // namespace orv
