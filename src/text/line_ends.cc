#include "text/line_ends.h"

#include <cstddef>
#include <cstring>

#include "text/line_rule.h"

namespace orv {
namespace {

// The place of the first `c` in [from, to) of `data`, or `to`.
std::size_t Find(const char* data, std::size_t from, std::size_t to, char c) {
  if (from >= to) return to;
  const void* p = std::memchr(data + from, c, to - from);
  return p ? static_cast<std::size_t>(static_cast<const char*>(p) - data) : to;
}

bool AfterTwoReturns(const char* data, std::size_t lf) {
  return lf >= 2 && data[lf - 1] == kCarriageReturn && data[lf - 2] == kCarriageReturn;
}

// The end of what is read as report, the first Ctrl-Z or the end, looked
// for from `from` on (no Ctrl-Z stands before it).
std::size_t ReportEnd(std::string_view bytes, std::size_t from) {
  return Find(bytes.data(), from, bytes.size(), kEndOfFile);
}

}  // namespace

LineEndForm FindLineEndForm(std::string_view bytes) {
  const char* const data = bytes.data();
  const std::size_t n = bytes.size();
  const std::size_t first_lf = Find(data, 0, n, kLineFeed);
  // No LF at all, or none before the Ctrl-Z: nothing to read back.
  if (first_lf == n || Find(data, 0, first_lf, kEndOfFile) != first_lf) {
    return LineEndForm::kAsItStands;
  }
  if (AfterTwoReturns(data, first_lf)) {
    const std::size_t end = ReportEnd(bytes, first_lf);
    for (std::size_t lf = first_lf; lf < end; lf = Find(data, lf + 1, end, kLineFeed)) {
      if (!AfterTwoReturns(data, lf)) return LineEndForm::kAsItStands;
    }
    return LineEndForm::kDoubledReturns;
  }
  // An LF right after one CR: the report holds a CR, and an LF that does
  // not stand after two. That is every CR LF report, told by its first line.
  if (first_lf >= 1 && data[first_lf - 1] == kCarriageReturn) return LineEndForm::kAsItStands;
  const std::size_t end = ReportEnd(bytes, first_lf);
  return Find(data, 0, end, kCarriageReturn) == end ? LineEndForm::kLineFeedsOnly
                                                    : LineEndForm::kAsItStands;
}

std::optional<std::string> MendLineEnds(std::string_view bytes) {
  const LineEndForm form = FindLineEndForm(bytes);
  if (form == LineEndForm::kAsItStands) return std::nullopt;
  const char* const data = bytes.data();
  const std::size_t end = ReportEnd(bytes, 0);
  std::string out;
  if (form == LineEndForm::kLineFeedsOnly) {
    out.reserve(end + end / 16);
    std::size_t begin = 0;
    for (std::size_t lf = Find(data, 0, end, kLineFeed); lf < end;
         lf = Find(data, begin, end, kLineFeed)) {
      out.append(data + begin, lf - begin);
      out += "\r\n";
      begin = lf + 1;
    }
    out.append(data + begin, end - begin);
  } else {  // kDoubledReturns: the CR right before each LF goes
    out.reserve(end);
    std::size_t begin = 0;
    for (std::size_t lf = Find(data, 0, end, kLineFeed); lf < end;
         lf = Find(data, begin, end, kLineFeed)) {
      out.append(data + begin, lf - 1 - begin);
      out += kLineFeed;
      begin = lf + 1;
    }
    out.append(data + begin, end - begin);
  }
  return out;
}

}  // namespace orv
