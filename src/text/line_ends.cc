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

namespace {

// The number of bytes the mended form adds: a CR for each LF of
// kLineFeedsOnly before `end`, a LF for each line end of kEveryLineEnd that
// is no CR LF. (kDoubledReturns adds none; it takes one CR from each LF.)
std::size_t AddedBytes(const char* data, std::size_t end, LineEndForm form) {
  std::size_t added = 0;
  if (form == LineEndForm::kLineFeedsOnly) {
    for (std::size_t lf = Find(data, 0, end, kLineFeed); lf < end;
         lf = Find(data, lf + 1, end, kLineFeed)) {
      ++added;
    }
  } else if (form == LineEndForm::kEveryLineEnd) {
    for (std::size_t i = 0; i < end; ++i) {
      if (data[i] == kLineFeed) {
        if (i == 0 || data[i - 1] != kCarriageReturn) ++added;
      } else if (data[i] == kCarriageReturn) {
        if (i + 1 == end || data[i + 1] != kLineFeed) ++added;
      }
    }
  }
  return added;
}

// Where the mended bytes end in the source: at the first Ctrl-Z for the
// forms a file is read back in, at the end for a mail part's text.
std::size_t MendedEnd(std::string_view bytes, LineEndForm form) {
  return form == LineEndForm::kLineFeedsOnly || form == LineEndForm::kDoubledReturns
             ? ReportEnd(bytes, 0)
             : bytes.size();
}

// Mends `size` bytes at the front of `out`, whose size is already that of
// the mended form, from the back: no byte is written before it is read.
void MendGrowingFromBack(char* out, std::size_t size, std::size_t mended_size, LineEndForm form) {
  std::size_t w = mended_size;
  char after = '\0';  // the byte that stood after the one read, as it was
  bool at_end = true;
  for (std::size_t i = size; i-- > 0;) {
    const char c = out[i];
    const bool lf_after = !at_end && after == kLineFeed;
    if (c == kLineFeed && form == LineEndForm::kLineFeedsOnly) {
      out[--w] = kLineFeed;
      out[--w] = kCarriageReturn;
    } else if (form == LineEndForm::kEveryLineEnd &&
               ((c == kLineFeed && (i == 0 || out[i - 1] != kCarriageReturn)) ||
                (c == kCarriageReturn && !lf_after))) {
      out[--w] = kLineFeed;
      out[--w] = kCarriageReturn;
    } else {
      out[--w] = c;
    }
    after = c;
    at_end = false;
  }
}

}  // namespace

std::optional<std::string> MendLineEnds(std::string_view bytes) {
  const LineEndForm form = FindLineEndForm(bytes);
  if (form == LineEndForm::kAsItStands) return std::nullopt;
  return MendedCopy(bytes, form);
}

std::string MendedCopy(std::string_view bytes, LineEndForm form) {
  const std::size_t end = MendedEnd(bytes, form);
  const char* const data = bytes.data();
  std::string out;
  if (form == LineEndForm::kDoubledReturns) {  // the CR right before each LF goes
    out.reserve(end);
    std::size_t begin = 0;
    for (std::size_t lf = Find(data, 0, end, kLineFeed); lf < end;
         lf = Find(data, begin, end, kLineFeed)) {
      out.append(data + begin, lf - 1 - begin);
      out += kLineFeed;
      begin = lf + 1;
    }
    out.append(data + begin, end - begin);
    return out;
  }
  const std::size_t mended_size = end + AddedBytes(data, end, form);
  out.resize(mended_size);
  if (end > 0) std::memcpy(out.data(), data, end);
  if (mended_size != end) MendGrowingFromBack(out.data(), end, mended_size, form);
  return out;
}

void MendInPlace(std::string& buffer, std::size_t begin, std::size_t size, LineEndForm form) {
  if (begin > 0 && size > 0) std::memmove(buffer.data(), buffer.data() + begin, size);
  buffer.resize(size);
  if (form == LineEndForm::kDoubledReturns) {
    buffer.resize(MendDoubledReturns(buffer.data(), buffer.size()));
    return;
  }
  const std::size_t end = MendedEnd(buffer, form);
  const std::size_t mended_size = end + AddedBytes(buffer.data(), end, form);
  buffer.resize(mended_size);
  if (mended_size != end) MendGrowingFromBack(buffer.data(), end, mended_size, form);
}

std::size_t MendDoubledReturns(char* data, std::size_t size) {
  const std::size_t end = ReportEnd(std::string_view(data, size), 0);
  std::size_t w = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (data[i] == kLineFeed) --w;  // over the CR right before it
    data[w++] = data[i];
  }
  return w;
}

MendedLineReader::MendedLineReader(std::string_view bytes, LineEndForm form)
    : data_(bytes.data()), end_(orv::ReportEnd(bytes)), form_(form) {}

bool MendedLineReader::Next(std::string_view& line) {
  if (begin_ >= end_) return false;
  std::size_t stop = begin_;
  std::size_t length_of_end = 0;
  while (stop < end_ && (length_of_end = LineEndAt(data_, stop, end_, form_)) == 0) ++stop;
  const std::size_t length = stop - begin_;
  line = std::string_view(data_ + begin_, length < kMaxLineLength ? length : kMaxLineLength);
  begin_ = stop + length_of_end;
  return true;
}

}  // namespace orv
