#include "text/mail_message.h"

#include <cstdint>
#include <cstring>

#include "text/encoding.h"
#include "text/line_ends.h"
#include "text/report_shape.h"
#include "text/text.h"

namespace orv {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrTab(s.back())) s.remove_suffix(1);
  return s;
}

// `s` without the blanks around it and in lower case.
std::string Folded(std::string_view s) {
  std::string out(Trim(s));
  for (char& c : out) c = Lower(c);
  return out;
}

bool EqualsFolded(std::string_view s, std::string_view lower) {
  s = Trim(s);
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (Lower(s[i]) != lower[i]) return false;
  }
  return true;
}

// One line of a message: its characters are [Begin, End); the next line
// begins at Next, after the LF, CR LF or lone CR that ends this one.
struct MailLine {
  std::size_t Begin, End, Next;
};

// The line that begins at `pos`, which is inside `s`.
MailLine LineAt(std::string_view s, std::size_t pos) {
  const std::size_t n = s.size();
  std::size_t i = pos;
  while (i < n && s[i] != '\r' && s[i] != '\n') ++i;
  std::size_t next = i;
  if (i < n) {
    next = i + 1;
    if (s[i] == '\r' && next < n && s[next] == '\n') ++next;
  }
  return {pos, i, next};
}

std::string_view WithoutLastLineEnd(std::string_view s) {
  if (s.ends_with("\r\n")) return s.substr(0, s.size() - 2);
  if (s.ends_with('\n') || s.ends_with('\r')) return s.substr(0, s.size() - 1);
  return s;
}

// The length of the field name that begins the line, followed by ":";
// 0 when the line is no field.
std::size_t FieldNameLength(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] > ' ' && line[i] < '\x7F' && line[i] != ':') ++i;
  return i > 0 && i < line.size() && line[i] == ':' ? i : 0;
}

// What a part's header says of it, and its body.
struct Entity {
  bool HasContentType = false;
  bool HasEncoding = false;
  std::string ContentType;  // the field's value, folded lines joined
  std::string Encoding;     // Content-Transfer-Encoding, likewise
  std::string_view Body;
};

// Reads the header fields of a message or of a part; with `from_line`, a
// first line beginning "From " is passed over. The first of each field
// counts.
Entity ReadEntity(std::string_view e, bool from_line) {
  Entity entity;
  std::size_t pos = 0;
  if (from_line && e.starts_with("From ")) pos = LineAt(e, 0).Next;
  std::string* folding = nullptr;  // the value a folded line joins
  while (pos < e.size()) {
    const MailLine l = LineAt(e, pos);
    const std::string_view text = e.substr(l.Begin, l.End - l.Begin);
    if (text.empty()) {
      pos = l.Next;
      break;
    }
    if (IsBlankOrTab(text[0])) {
      if (folding) folding->append(text);
      pos = l.Next;
      continue;
    }
    const std::size_t name_length = FieldNameLength(text);
    if (name_length == 0) break;  // this line begins the body
    const std::string_view name = text.substr(0, name_length);
    const std::string_view value = text.substr(name_length + 1);
    folding = nullptr;
    if (!entity.HasContentType && EqualsFolded(name, "content-type")) {
      entity.HasContentType = true;
      entity.ContentType.assign(value);
      folding = &entity.ContentType;
    } else if (!entity.HasEncoding && EqualsFolded(name, "content-transfer-encoding")) {
      entity.HasEncoding = true;
      entity.Encoding.assign(value);
      folding = &entity.Encoding;
    }
    pos = l.Next;
  }
  entity.Body = e.substr(pos < e.size() ? pos : e.size());
  return entity;
}

struct ContentType {
  std::string Type;      // "type/subtype" in lower case
  std::string Boundary;  // as it stands, its quotes taken off
  bool Flowed = false;   // format=flowed
  bool DelSp = false;    // delsp=yes
};

// "multipart/mixed; boundary=\"b 1\"" -> type "multipart/mixed", boundary "b 1".
ContentType ParseContentType(std::string_view v) {
  ContentType ct;
  std::size_t pos = v.find(';');
  ct.Type = Folded(v.substr(0, pos));
  bool have_boundary = false, have_format = false, have_delsp = false;
  const std::size_t n = v.size();
  while (pos < n) {
    ++pos;  // the ";"
    const std::size_t name_begin = pos;
    while (pos < n && v[pos] != '=' && v[pos] != ';') ++pos;
    const std::string_view name = v.substr(name_begin, pos - name_begin);
    const bool is_boundary = EqualsFolded(name, "boundary");
    if (pos >= n || v[pos] == ';') continue;  // a parameter without a value
    ++pos;                                    // the "="
    while (pos < n && IsBlankOrTab(v[pos])) ++pos;
    std::string value;
    if (pos < n && v[pos] == '"') {
      for (++pos; pos < n && v[pos] != '"'; ++pos) {
        if (v[pos] == '\\' && pos + 1 < n) ++pos;
        value += v[pos];
      }
      while (pos < n && v[pos] != ';') ++pos;
    } else {
      const std::size_t value_begin = pos;
      while (pos < n && v[pos] != ';') ++pos;
      value.assign(Trim(v.substr(value_begin, pos - value_begin)));
    }
    if (is_boundary && !have_boundary) {
      have_boundary = true;
      ct.Boundary = std::move(value);
    } else if (!have_format && EqualsFolded(name, "format")) {
      have_format = true;
      ct.Flowed = EqualsFolded(value, "flowed");
    } else if (!have_delsp && EqualsFolded(name, "delsp")) {
      have_delsp = true;
      ct.DelSp = EqualsFolded(value, "yes");
    }
  }
  return ct;
}

enum class BoundaryLine { kNone, kDelimiter, kClose };

BoundaryLine KindOfLine(std::string_view line, std::string_view boundary) {
  if (!line.starts_with("--") || line.substr(2, boundary.size()) != boundary) {
    return BoundaryLine::kNone;
  }
  std::string_view rest = line.substr(2 + boundary.size());
  const bool close = rest.starts_with("--");
  if (close) rest.remove_prefix(2);
  if (!Trim(rest).empty()) return BoundaryLine::kNone;
  return close ? BoundaryLine::kClose : BoundaryLine::kDelimiter;
}

// Calls `visit` with each part of a multipart body, in order, until it
// returns true; `stopped` tells whether it did. False when the body holds
// no boundary line.
template <typename Visit>
bool SplitMultipart(std::string_view body, std::string_view boundary, bool& stopped, Visit visit) {
  stopped = false;
  bool seen = false;
  bool in_part = false;
  std::size_t part_begin = 0;
  std::size_t last_end = 0;  // where the line before ends, its line end not counted
  for (std::size_t pos = 0; pos < body.size();) {
    const MailLine l = LineAt(body, pos);
    const BoundaryLine kind = KindOfLine(body.substr(l.Begin, l.End - l.Begin), boundary);
    if (kind != BoundaryLine::kNone) {
      if (in_part) {
        const std::size_t end = last_end > part_begin ? last_end : part_begin;
        if (visit(body.substr(part_begin, end - part_begin))) {
          stopped = true;
          return true;
        }
      }
      seen = true;
      if (kind == BoundaryLine::kClose) return true;
      in_part = true;
      part_begin = l.Next;
    }
    last_end = l.End;
    pos = l.Next;
  }
  if (in_part) stopped = visit(WithoutLastLineEnd(body.substr(part_begin)));
  return seen;
}

enum class Transfer { kAsItStands, kQuotedPrintable, kBase64 };

Transfer TransferOf(const Entity& entity) {
  if (EqualsFolded(entity.Encoding, "quoted-printable")) return Transfer::kQuotedPrintable;
  if (EqualsFolded(entity.Encoding, "base64")) return Transfer::kBase64;
  return Transfer::kAsItStands;
}

std::size_t DecodeQuotedPrintableTo(std::string_view text, char* out);
std::size_t DecodeBase64To(std::string_view text, char* out);

// Bytes of the message or of its copy: `Owner`, when not null, is the copy
// that holds them, in which they may be changed.
struct Span {
  std::string_view Bytes;
  std::string* Owner = nullptr;

  char* Data() const { return Owner->data() + (Bytes.data() - Owner->data()); }
  std::size_t Offset() const { return static_cast<std::size_t>(Bytes.data() - Owner->data()); }
};

// Room for a copy of `bytes` and for the CR that each of its line ends may
// gain: a part decoded in the copy, quoted-printable or as it stands, never
// needs more once its line ends are CR LF (an "=0A" is three bytes).
std::size_t RoomFor(std::string_view bytes) {
  std::size_t line_ends = 0;
  for (char c : bytes) line_ends += c == '\r' || c == '\n';
  return bytes.size() + line_ends;
}

// The bytes decoded by the transfer encoding: where they stand when they lie
// in a copy (decoding never makes them longer), else in `fresh`, a copy made
// for them.
Span Decoded(Transfer transfer, Span in, std::string& fresh) {
  if (transfer == Transfer::kAsItStands) return in;
  char* out;
  if (in.Owner) {
    out = in.Data();
  } else {
    fresh.reserve(RoomFor(in.Bytes));
    fresh.resize(in.Bytes.size());
    out = fresh.data();
  }
  const std::size_t size = transfer == Transfer::kQuotedPrintable
                               ? DecodeQuotedPrintableTo(in.Bytes, out)
                               : DecodeBase64To(in.Bytes, out);
  if (in.Owner) return {std::string_view(out, size), in.Owner};
  fresh.resize(size);
  return {fresh, &fresh};
}

// True when the UTF-16 text's first 64 KiB, each character below 256 read
// as that byte (and any other as "?"), hold a header line.
bool HoldsUtf16Report(std::string_view bytes) {
  constexpr std::size_t kLook = std::size_t{64} << 10;
  bool little_end = bytes.size() >= 2 && bytes[1] == '\0';
  std::size_t i = 0;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    little_end = bytes[0] == '\xFF';
    i = 2;
  }
  std::string narrow;
  for (; i + 1 < bytes.size() && narrow.size() < kLook; i += 2) {
    const unsigned char first = static_cast<unsigned char>(bytes[i]);
    const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
    const unsigned unit = little_end ? first | second << 8 : second | first << 8;
    narrow += unit < 256 ? static_cast<char>(unit) : '?';
  }
  return FindReportShape(narrow, LineEndForm::kEveryLineEnd) != ReportShape::kNoHeader;
}

// Goes through the leaf parts in document order for the report.
class ReportSearch {
 public:
  // True when the search is over: a leaf holds the whole report.
  bool Visit(Span e, bool from_line, int depth) {
    const Entity entity = ReadEntity(e.Bytes, from_line);
    const ContentType ct = ParseContentType(entity.ContentType);
    if (depth < kMaxMailDepth) {
      if (ct.Type.starts_with("multipart/") && !ct.Boundary.empty()) {
        bool stopped = false;
        if (SplitMultipart(entity.Body, ct.Boundary, stopped, [&](std::string_view part) {
              return Visit({part, e.Owner}, false, depth + 1);
            })) {
          return stopped;
        }
      } else if (ct.Type == "message/rfc822") {
        std::string fresh;
        return Visit(Decoded(TransferOf(entity), {entity.Body, e.Owner}, fresh), true, depth + 1);
      }
    }
    return VisitLeaf(entity, ct, e.Owner);
  }

  std::optional<MailReport> Result() {
    if (whole_) return MailReport{false, std::move(*whole_)};
    if (header_only_) return MailReport{false, std::move(*header_only_)};
    if (utf16_) return MailReport{true, std::string()};
    return std::nullopt;
  }

 private:
  bool VisitLeaf(const Entity& entity, const ContentType& ct, std::string* owner) {
    const Transfer transfer = TransferOf(entity);
    std::string fresh;
    Span text = Decoded(transfer, {entity.Body, owner}, fresh);
    if (IsUtf16(text.Bytes)) {
      if (!utf16_) utf16_ = HoldsUtf16Report(text.Bytes);
      return false;
    }
    text.Bytes = WithoutUtf8Mark(text.Bytes);
    LineEndForm ends = FindLineEndForm(text.Bytes);
    if (transfer != Transfer::kBase64 && ends != LineEndForm::kDoubledReturns) {
      ends = LineEndForm::kEveryLineEnd;
    }
    if (ct.Flowed && ct.Type == "text/plain") {
      if (!text.Owner) {
        fresh.reserve(RoomFor(text.Bytes));
        fresh.assign(text.Bytes);
        text = {fresh, &fresh};
      }
      const std::size_t size =
          UnflowText(*text.Owner, text.Offset(), text.Bytes.size(), ct.DelSp, ends);
      text.Bytes = std::string_view(text.Data(), size);
    }
    switch (FindReportShape(text.Bytes, ends)) {
      case ReportShape::kHeaderAndStatus:
        if (text.Owner) {
          MendInPlace(*text.Owner, text.Offset(), text.Bytes.size(), ends);
          whole_ = std::move(*text.Owner);
        } else {
          whole_ = MendedCopy(text.Bytes, ends);
        }
        return true;
      case ReportShape::kHeaderOnly:
        if (!header_only_) header_only_ = MendedCopy(text.Bytes, ends);
        return false;
      case ReportShape::kNoHeader:
        return false;
    }
    return false;
  }

  std::optional<std::string> whole_;        // the first leaf with header and status
  std::optional<std::string> header_only_;  // the first leaf with a header line
  bool utf16_ = false;                      // a leaf in UTF-16 with a header line
};

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool LooksLikeMail(std::string_view bytes) {
  if (bytes.starts_with("From ")) return true;
  std::size_t i = 0;
  while (i < bytes.size() && (IsLetterOrDigit(bytes[i]) || bytes[i] == '-')) ++i;
  return i > 0 && i < bytes.size() && bytes[i] == ':';
}

namespace {

// Decodes into `out`, which has room for `text` and may be where `text`
// stands: no byte is written past the one read. Returns the bytes written.
std::size_t DecodeQuotedPrintableTo(std::string_view text, char* out) {
  const char* const data = text.data();
  const std::size_t n = text.size();
  std::size_t w = 0;
  std::size_t i = 0;
  while (i < n) {
    const void* eq = std::memchr(data + i, '=', n - i);
    const std::size_t at = eq ? static_cast<std::size_t>(static_cast<const char*>(eq) - data) : n;
    if (at > i) std::memmove(out + w, data + i, at - i);
    w += at - i;
    if (at == n) break;
    i = at + 1;
    if (i == n) break;  // a soft break at the very end
    if (data[i] == '\n') {
      ++i;
    } else if (data[i] == '\r') {
      ++i;
      if (i < n && data[i] == '\n') ++i;
    } else if (i + 1 < n && HexDigit(data[i]) >= 0 && HexDigit(data[i + 1]) >= 0) {
      out[w++] = static_cast<char>(HexDigit(data[i]) * 16 + HexDigit(data[i + 1]));
      i += 2;
    } else {
      out[w++] = '=';
    }
  }
  return w;
}

std::size_t DecodeBase64To(std::string_view text, char* out) {
  std::size_t w = 0;
  std::uint32_t bits = 0;
  int count = 0;  // characters of the group read so far
  int pads = 0;   // "=" that follow them
  for (char c : text) {
    if (c == '=') {
      if (count >= 2 && ++pads + count == 4) break;
      continue;
    }
    const int v = Base64Value(c);
    if (v < 0 || pads > 0) continue;
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out[w++] = static_cast<char>(bits >> 16 & 0xFF);
      out[w++] = static_cast<char>(bits >> 8 & 0xFF);
      out[w++] = static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  if (count == 2) out[w++] = static_cast<char>(bits >> 4 & 0xFF);
  if (count == 3) {
    out[w++] = static_cast<char>(bits >> 10 & 0xFF);
    out[w++] = static_cast<char>(bits >> 2 & 0xFF);
  }
  return w;
}

}  // namespace

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out(text.size(), '\0');
  out.resize(DecodeQuotedPrintableTo(text, out.data()));
  return out;
}

std::string DecodeBase64(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  out.resize(DecodeBase64To(text, out.data()));
  return out;
}

std::optional<MailReport> FindReportInMail(std::string_view message) {
  ReportSearch search;
  search.Visit({message, nullptr}, true, 0);
  return search.Result();
}

std::optional<MailReport> FindReportInMailboxMessage(std::string_view message, std::string* owner) {
  ReportSearch search;
  search.Visit({message, owner}, false, 0);
  return search.Result();
}

std::size_t UnflowText(std::string& buffer, std::size_t begin, std::size_t size, bool del_sp,
                       LineEndForm ends) {
  char* const d = buffer.data();
  const std::size_t end = begin + size;
  std::size_t w = begin;
  // The flowed line read last, whose line end (and blank, with `del_sp`) is
  // held back until the next line tells whether it runs on.
  bool pending = false;
  char pending_end[3];
  std::size_t pending_end_size = 0;
  const auto put = [&](std::size_t from, std::size_t count) {
    if (count > 0 && w != from) std::memmove(d + w, d + from, count);
    w += count;
  };
  for (std::size_t pos = begin; pos < end;) {
    std::size_t stop = pos;
    std::size_t end_size = 0;
    while (stop < end && (end_size = LineEndAt(d, stop, end, ends)) == 0) ++stop;
    const std::size_t next = stop + end_size;
    if (d[pos] == '>' && stop > pos) {
      if (pending) {  // the flowed line before stays as it was
        if (del_sp) d[w++] = ' ';
        std::memcpy(d + w, pending_end, pending_end_size);
        w += pending_end_size;
        pending = false;
      }
      put(pos, next - pos);
      pos = next;
      continue;
    }
    pending = false;  // a flowed line before runs on into this one
    std::size_t from = pos;
    if (from < stop && d[from] == ' ') ++from;  // space-stuffing
    const std::string_view line(d + from, stop - from);
    if (line.ends_with(' ') && line != "-- ") {
      put(from, line.size() - (del_sp ? 1 : 0));
      std::memcpy(pending_end, d + stop, end_size);
      pending_end_size = end_size;
      pending = true;
    } else {
      put(from, next - from);
    }
    pos = next;
  }
  return w - begin;
}

}  // namespace orv
