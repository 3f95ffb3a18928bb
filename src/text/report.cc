#include "text/report.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define ORV_NEON 1
#endif

namespace orv {

namespace report_steps {
namespace {

// ByteBits, written into the loading loop.
[[gnu::always_inline]] inline std::uint64_t BitsOf(const char* in, char c) {
#if defined(__SSE2__)
  // Written out four times: the loop is not unrolled at -O2.
  const __m128i wanted = _mm_set1_epi8(c);
  const auto bits = [&](unsigned i) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i));
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, wanted)))}
           << (16 * i);
  };
  return bits(0) | bits(1) | bits(2) | bits(3);
#elif defined(ORV_NEON)
  // Each byte that matches keeps its bit of a weight 1 to 128; three rounds
  // of pairwise sums gather the 64 bytes' bits into the low 8 bytes.
  static constexpr std::uint8_t kWeights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t weights = vld1q_u8(kWeights);
  const uint8x16_t returns = vdupq_n_u8(static_cast<std::uint8_t>(c));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(in);
  const auto marks = [&](unsigned i) {
    return vandq_u8(vceqq_u8(vld1q_u8(bytes + 16 * i), returns), weights);
  };
  uint8x16_t sum = vpaddq_u8(vpaddq_u8(marks(0), marks(1)), vpaddq_u8(marks(2), marks(3)));
  sum = vpaddq_u8(sum, sum);
  return vgetq_lane_u64(vreinterpretq_u64_u8(sum), 0);
#else
  return ByteBitsPortable(in, c);
#endif
}

}  // namespace

std::uint64_t ByteBitsPortable(const char* in, char c) {
  std::uint64_t bits = 0;
  for (unsigned i = 0; i < 64; ++i) bits |= std::uint64_t{in[i] == c} << i;
  return bits;
}

std::uint64_t ByteBits(const char* in, char c) { return BitsOf(in, c); }

std::size_t NextClassPortable(const std::uint8_t* classes, std::size_t from, std::size_t count,
                              std::uint8_t mask, std::uint8_t a, std::uint8_t b) {
  for (std::size_t k = from; k < count; ++k) {
    const std::uint8_t c = classes[k] & mask;
    if (c == a || c == b) return k;
  }
  return count;
}

std::size_t NextClass(const std::uint8_t* classes, std::size_t from, std::size_t count,
                      std::uint8_t mask, std::uint8_t a, std::uint8_t b) {
  std::size_t k = from;
#if defined(__SSE2__)
  const __m128i m = _mm_set1_epi8(static_cast<char>(mask));
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  for (; k + 16 <= count; k += 16) {
    const __m128i x =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(classes + k)), m);
    const unsigned hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb))));
    if (hits != 0) return k + static_cast<std::size_t>(std::countr_zero(hits));
  }
#elif defined(ORV_NEON)
  const uint8x16_t m = vdupq_n_u8(mask), va = vdupq_n_u8(a), vb = vdupq_n_u8(b);
  for (; k + 16 <= count; k += 16) {
    const uint8x16_t x = vandq_u8(vld1q_u8(classes + k), m);
    if (vmaxvq_u8(vorrq_u8(vceqq_u8(x, va), vceqq_u8(x, vb))) != 0) break;
  }
#endif
  return NextClassPortable(classes, k, count, mask, a, b);
}

}  // namespace report_steps

namespace {

// Loading looks for the Ctrl-Z a block ahead of the line ends.
constexpr std::size_t kLoadBlock = 16 * 1024;

// The kind of every byte, for the classes the loading pass gives.
constexpr std::array<std::uint8_t, 256> kKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (unsigned c = 0; c < 256; ++c) kinds[c] = CharacterKind(static_cast<char>(c));
  return kinds;
}();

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

// A search among the lines whose class & mask is `a` or `b`: the classes
// rule most lines out before `fits` reads them.
template <typename Fits>
FoundLine SearchClass(SourceReport& report, std::uint8_t mask, std::uint8_t a, std::uint8_t b,
                      Fits fits) {
  return SearchLines(
      report, [&](std::size_t k) { return report.NextLineOfClass(k, mask, a, b); }, fits);
}

// The class bits of a line's first and of its last kept character.
constexpr std::uint8_t kFirstBits = 0xF0;
constexpr std::uint8_t kLastBits = 0x0F;
constexpr std::uint8_t AsFirst(char c) { return static_cast<std::uint8_t>(CharacterKind(c) << 4); }
constexpr std::uint8_t AsLast(char c) { return CharacterKind(c); }

FoundLine FindSection(SourceReport& report, std::string_view text) {
  const auto fits = [&](std::size_t k) { return BlankFreeStartsWith(report.LineAt(k), text); };
  if (text.empty() || IsBlankOrTab(text[0])) return SearchEvery(report, fits);
  // A line that fits begins with the text's first character, or with a
  // blank or TAB.
  return SearchClass(report, kFirstBits, AsFirst(text[0]), AsFirst(' '), fits);
}

// The bytes `c` among the `n` bytes at `data`: a loop the compiler does
// many bytes a step.
std::size_t CountBytes(const char* data, std::size_t n, char c) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += data[i] == c;
  return count;
}

// The groups that `lines` lines fill, the last one maybe in part.
constexpr std::size_t GroupsFor(std::size_t lines) {
  return (lines + SourceReport::kGroupLines - 1) / SourceReport::kGroupLines;
}

// Lines beyond one for every 8 bytes of the report (and this many more)
// are too many for their classes to be kept.
constexpr std::size_t kClassesBeyond = 1024;

}  // namespace

std::size_t SourceReport::NextLineOfClass(std::size_t from, std::uint8_t mask, std::uint8_t a,
                                          std::uint8_t b) const {
  if (has_classes_) return report_steps::NextClass(Classes(), from, line_count_, mask, a, b);
  for (std::size_t k = from; k < line_count_; ++k) {
    const std::uint8_t c = LineClassOf(LineAt(k)) & mask;
    if (c == a || c == b) return k;
  }
  return line_count_;
}

void SourceReport::GrowIndex(BlockSource& blocks, std::size_t from, std::size_t count) {
  const char line_end = line_feed_ends_ ? kLineFeed : kCarriageReturn;
  const std::size_t room =
      count + CountBytes(bytes_.data() + from, bytes_.size() - from, line_end) + 1;
  if (room > SIZE_MAX / sizeof(std::uint16_t)) throw std::bad_alloc();
  ByteBlock offsets = blocks.Allocate(room * sizeof(std::uint16_t));
  std::memcpy(offsets.data(), offsets_.data(), count * sizeof(std::uint16_t));
  offsets_ = std::move(offsets);
  ByteBlock bases = blocks.Allocate(GroupsFor(room) * sizeof(std::uint32_t));
  std::memcpy(bases.data(), bases_.data(), GroupsFor(count) * sizeof(std::uint32_t));
  bases_ = std::move(bases);
  if (!has_classes_) return;
  if (room > bytes_.size() / 8 + kClassesBeyond) {
    classes_ = ByteBlock();
    has_classes_ = false;
    return;
  }
  ByteBlock classes = blocks.Allocate(room);
  std::memcpy(classes.data(), classes_.data(), count);
  classes_ = std::move(classes);
}

void SourceReport::MakeWide(BlockSource& blocks, std::size_t first, std::size_t count) {
  const std::size_t base = Bases()[first / kGroupLines];
  if (wide_count_ == 0) {
    // A group kept apart spreads its lines over more than kMaxOffset bytes,
    // and no two groups share a byte of that: no more of them can come
    // than that many bytes fit in what is left of the report.
    const std::size_t most = (bytes_.size() - base) / (kMaxOffset + 1) + 1;
    wide_groups_ = blocks.Allocate(most * sizeof(std::uint32_t));
    wide_begins_ = blocks.Allocate(most * kGroupLines * sizeof(std::uint32_t));
  }
  auto* const groups = reinterpret_cast<std::uint32_t*>(wide_groups_.data());
  auto* const begins =
      reinterpret_cast<std::uint32_t*>(wide_begins_.data()) + wide_count_ * kGroupLines;
  groups[wide_count_] = static_cast<std::uint32_t>(first / kGroupLines);
  // Each line of the group but the last ends at the first line end after
  // its beginning, as loading found it.
  const char* const data = bytes_.data();
  const std::size_t size = bytes_.size();
  const char line_end = line_feed_ends_ ? kLineFeed : kCarriageReturn;
  std::size_t at = base;
  begins[0] = static_cast<std::uint32_t>(base);
  for (std::size_t k = first + 1; k < count; ++k) {
    at = static_cast<std::size_t>(
             static_cast<const char*>(std::memchr(data + at, line_end, size - at)) - data) +
         1;
    if (!line_feed_ends_ && at < size && data[at] == kLineFeed) ++at;
    begins[k - first] = static_cast<std::uint32_t>(at);
  }
  reinterpret_cast<std::uint16_t*>(offsets_.data())[first] = 1;
  ++wide_count_;
}

std::size_t SourceReport::WideBegin(std::size_t line_number) const {
  const auto* const groups = reinterpret_cast<const std::uint32_t*>(wide_groups_.data());
  const auto* const begins = reinterpret_cast<const std::uint32_t*>(wide_begins_.data());
  const std::size_t slot = static_cast<std::size_t>(
      std::lower_bound(groups, groups + wide_count_, line_number / kGroupLines) - groups);
  return begins[slot * kGroupLines + line_number % kGroupLines];
}

void SourceReport::Load(ByteBlock bytes, BlockSource* blocks, LoadOptions options) {
  bytes_ = std::move(bytes);
  if (bytes_.size() > kMaxBytes) bytes_.resize(kMaxBytes);
  // The old index goes before the new one comes.
  offsets_ = ByteBlock();
  bases_ = ByteBlock();
  wide_groups_ = ByteBlock();
  wide_begins_ = ByteBlock();
  wide_count_ = 0;
  classes_ = ByteBlock();
  has_classes_ = true;
  line_feed_ends_ = options.LineFeedEnds;
  line_count_ = 0;
  next_ = 0;
  const char* const data = bytes_.data();
  const std::size_t size = bytes_.size();
  const std::size_t from = options.From < size ? options.From : size;
  const char line_end = line_feed_ends_ ? kLineFeed : kCarriageReturn;
  const bool skip_line_feed = !line_feed_ends_;
  BlockSource free_store;
  BlockSource& source = blocks != nullptr ? *blocks : free_store;
  // Room for lines of 32 characters on average: the room no line takes is
  // never touched. A report of shorter lines moves its index once, into
  // blocks with room for exactly the lines that can still come, counted
  // then (GrowIndex): never block after block, and never more than a
  // tenth of the report's size beside the full index (a report of nothing
  // but CR LF takes its size, the index about as much again, and that
  // tenth while the index moves).
  std::size_t room = size / 32 + 1;
  offsets_ = source.Allocate(room * sizeof(std::uint16_t));
  bases_ = source.Allocate(GroupsFor(room) * sizeof(std::uint32_t));
  classes_ = source.Allocate(room);
  auto* offsets = reinterpret_cast<std::uint16_t*>(offsets_.data());
  auto* bases = reinterpret_cast<std::uint32_t*>(bases_.data());
  auto* classes = reinterpret_cast<std::uint8_t*>(classes_.data());
  std::size_t count = 0;
  std::size_t base = 0;        // where the group's first line begins
  std::size_t last_begin = 0;  // where the line added last begins
  std::size_t last_end = 0;
  // A group whose lines spread too far for 2 bytes a line is kept apart
  // once it is complete; until then its distances are kept cut short.
  const auto end_group = [&](std::size_t first) __attribute__((always_inline)) {
    if (last_begin - base > kMaxOffset) [[unlikely]]
      MakeWide(source, first, count);
  };
  // The line of the characters [begin, stop); written into the loop, so
  // that what it changes stays in registers.
  const auto add_line = [&](std::size_t begin, std::size_t stop) __attribute__((always_inline)) {
    if (count == room) [[unlikely]] {
      GrowIndex(source, begin, count);
      room = offsets_.size() / sizeof(std::uint16_t);
      offsets = reinterpret_cast<std::uint16_t*>(offsets_.data());
      bases = reinterpret_cast<std::uint32_t*>(bases_.data());
      classes = has_classes_ ? reinterpret_cast<std::uint8_t*>(classes_.data()) : nullptr;
    }
    if (count % kGroupLines == 0) {
      if (count != 0) end_group(count - kGroupLines);
      base = begin;
      bases[count / kGroupLines] = static_cast<std::uint32_t>(begin);
    }
    offsets[count] = static_cast<std::uint16_t>(begin - base);
    last_begin = begin;
    if (classes != nullptr) {
      const std::size_t length = stop - begin;
      const std::size_t kept = length < kMaxLineLength ? length : kMaxLineLength;
      const auto kind = [&](std::size_t at) {
        return kKinds[static_cast<unsigned char>(data[at])];
      };
      // An empty line reads the line end where it stands, a CR or an LF,
      // whose kind gives the class of an empty line.
      static_assert(kKinds[kCarriageReturn] == 0 && kKinds[kLineFeed] == 0 && LineClassOf({}) == 0);
      const std::size_t last = begin + (kept != 0 ? kept - 1 : 0);
      classes[count] = static_cast<std::uint8_t>(kind(begin) << 4 | kind(last));
    }
    ++count;
    last_end = stop;
  };

  // The report's end is looked for a block ahead of the line ends, so that
  // each block is read for both while it is in the cache; the line ends are
  // found 64 bytes a step, the last few bytes before the end copied out
  // with zeros after them. Every line end ends the line begun at `begin`;
  // the next begins after it, and after one LF that follows a CR.
  std::size_t begin = from;
  std::size_t end = size;  // the first Ctrl-Z once it is found
  for (std::size_t at = from; at < end;) {
    std::size_t to = at + kLoadBlock < size ? at + kLoadBlock : size;
    if (const void* z = std::memchr(data + at, kEndOfFile, to - at)) {
      to = static_cast<std::size_t>(static_cast<const char*>(z) - data);
      end = to;
    }
    // The line ends among the 64 bytes at `block`, which stand at `at`.
    const auto step = [&](const char* block, std::size_t at) __attribute__((always_inline)) {
      for (std::uint64_t ends = report_steps::BitsOf(block, line_end); ends != 0;
           ends &= ends - 1) {
        const std::size_t stop = at + static_cast<std::size_t>(std::countr_zero(ends));
        add_line(begin, stop);
        begin = stop + 1;
        if (skip_line_feed && begin < size && data[begin] == kLineFeed) ++begin;
      }
    };
    for (; to - at >= 64; at += 64) step(data + at, at);
    if (at < to) {
      char last[64];
      std::memset(last, 0, sizeof last);
      std::memcpy(last, data + at, to - at);
      step(last, at);
    }
    at = to;
  }
  end_ = end;
  if (begin < end_) add_line(begin, end_);
  if (count != 0) end_group((count - 1) & ~(kGroupLines - 1));
  last_end_ = last_end;
  line_count_ = count;
}

std::size_t SourceReport::LineHolding(std::string_view text, std::size_t from) const {
  const std::string_view bytes(bytes_.data(), end_);
  const std::size_t count = line_count_;
  std::size_t k = from;
  while (k < count) {
    const std::size_t at = bytes.find(text, Begin(k));
    if (at == std::string_view::npos) break;
    // The line that holds `at`, the last one that begins at or before it:
    // found by steps that double from line k, then halved.
    std::size_t step = 1;
    while (k + step < count && Begin(k + step) <= at) {
      k += step;
      step *= 2;
    }
    for (std::size_t past = std::min(k + step, count); past - k > 1;) {
      const std::size_t middle = k + (past - k) / 2;
      if (Begin(middle) <= at) {
        k = middle;
      } else {
        past = middle;
      }
    }
    // Found past the 255 characters a line keeps, or across its end, it is
    // not there.
    if (at + text.size() <= Begin(k) + LineAt(k).size()) return k;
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
  if (offset == 0) return SearchClass(report, kFirstBits, AsFirst(text[0]), AsFirst(text[0]), fits);
  return SearchHolding(report, text, fits);
}

FoundLine FindLineEnd(SourceReport& report, std::string_view text, SearchFrom from) {
  if (from == SearchFrom::kFirstLine) report.Rewind();
  if (text.empty()) return SearchEvery(report, [](std::size_t) { return true; });
  // A line that fits ends with the text's last character.
  return SearchClass(report, kLastBits, AsLast(text.back()), AsLast(text.back()),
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

std::optional<ReportHeader> FindReportHeader(std::string_view report_bytes) {
  LineReader reader(report_bytes);
  std::string_view line;
  while (reader.Next(line) && !reader.AtEnd()) {
    if (IsHeaderLine(line)) return ReadHeaderWords(line);
  }
  return std::nullopt;
}

}  // namespace orv
