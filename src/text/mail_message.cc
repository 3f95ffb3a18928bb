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

// Reads the header fields of a message (`message`: a first line beginning
// "From " is passed over) or of a part. The first of each field counts.
Entity ReadEntity(std::string_view e, bool message) {
  Entity entity;
  std::size_t pos = 0;
  if (message && e.starts_with("From ")) pos = LineAt(e, 0).Next;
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
};

// "multipart/mixed; boundary=\"b 1\"" -> type "multipart/mixed", boundary "b 1".
ContentType ParseContentType(std::string_view v) {
  ContentType ct;
  std::size_t pos = v.find(';');
  ct.Type = Folded(v.substr(0, pos));
  bool have_boundary = false;
  const std::size_t n = v.size();
  while (pos < n) {
    ++pos;  // the ";"
    const std::size_t name_begin = pos;
    while (pos < n && v[pos] != '=' && v[pos] != ';') ++pos;
    const bool is_boundary = EqualsFolded(v.substr(name_begin, pos - name_begin), "boundary");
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

// The body decoded by the part's Content-Transfer-Encoding, in `storage`
// when it had to be decoded.
std::string_view DecodedBody(const Entity& entity, std::string& storage) {
  if (EqualsFolded(entity.Encoding, "quoted-printable")) {
    storage = DecodeQuotedPrintable(entity.Body);
    return storage;
  }
  if (EqualsFolded(entity.Encoding, "base64")) {
    storage = DecodeBase64(entity.Body);
    return storage;
  }
  return entity.Body;
}

// Goes through the leaf parts in document order for the report.
class ReportSearch {
 public:
  // True when the search is over: a leaf holds the whole report.
  bool Visit(std::string_view e, bool message, int depth) {
    const Entity entity = ReadEntity(e, message);
    if (depth < kMaxMailDepth) {
      const ContentType ct = ParseContentType(entity.ContentType);
      if (ct.Type.starts_with("multipart/") && !ct.Boundary.empty()) {
        bool stopped = false;
        if (SplitMultipart(entity.Body, ct.Boundary, stopped,
                           [&](std::string_view part) { return Visit(part, false, depth + 1); })) {
          return stopped;
        }
      } else if (ct.Type == "message/rfc822") {
        std::string storage;
        return Visit(DecodedBody(entity, storage), true, depth + 1);
      }
    }
    return VisitLeaf(entity);
  }

  std::optional<std::string> Result() {
    return whole_ ? std::move(whole_) : std::move(header_only_);
  }

 private:
  bool VisitLeaf(const Entity& entity) {
    std::string storage;
    const std::string_view text = WithoutUtf8Mark(DecodedBody(entity, storage));
    std::optional<std::string> mended = MendLineEnds(text);
    const std::string_view report = mended ? std::string_view(*mended) : text;
    switch (FindReportShape(report)) {
      case ReportShape::kHeaderAndStatus:
        whole_ = mended ? std::move(*mended) : std::string(report);
        return true;
      case ReportShape::kHeaderOnly:
        if (!header_only_) header_only_ = mended ? std::move(*mended) : std::string(report);
        return false;
      case ReportShape::kNoHeader:
        return false;
    }
    return false;
  }

  std::optional<std::string> whole_;        // the first leaf with header and status
  std::optional<std::string> header_only_;  // the first leaf with a header line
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

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const void* eq = std::memchr(text.data() + i, '=', n - i);
    const std::size_t at =
        eq ? static_cast<std::size_t>(static_cast<const char*>(eq) - text.data()) : n;
    out.append(text.data() + i, at - i);
    if (at == n) break;
    i = at + 1;
    if (i == n) break;  // a soft break at the very end
    if (text[i] == '\n') {
      ++i;
    } else if (text[i] == '\r') {
      ++i;
      if (i < n && text[i] == '\n') ++i;
    } else if (i + 1 < n && HexDigit(text[i]) >= 0 && HexDigit(text[i + 1]) >= 0) {
      out += static_cast<char>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1]));
      i += 2;
    } else {
      out += '=';
    }
  }
  return out;
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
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
      out += static_cast<char>(bits >> 16 & 0xFF);
      out += static_cast<char>(bits >> 8 & 0xFF);
      out += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  if (count == 2) out += static_cast<char>(bits >> 4 & 0xFF);
  if (count == 3) {
    out += static_cast<char>(bits >> 10 & 0xFF);
    out += static_cast<char>(bits >> 2 & 0xFF);
  }
  return out;
}

std::optional<std::string> FindReportInMail(std::string_view message) {
  ReportSearch search;
  search.Visit(message, true, 0);
  return search.Result();
}

}  // namespace orv
