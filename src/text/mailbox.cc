/*
 * Cuts a mailbox into messages and takes one level of quoting off their lines. The public
 * functions walk the bytes with LineAt, whose Next carries them from line to line. SplitMailbox
 * gives views into the caller's bytes, still quoted, so those bytes must outlive them;
 * UnquoteFromLines builds a new string.
 */
#include "text/mailbox.h"

#include <cstddef>

namespace orv {
namespace {

// One line: its characters are [Begin, End); the next begins at Next.
struct Line {
  std::size_t Begin, End, Next;
};

// Next is past pos whenever pos is below the size, so the callers' loops end; "a\r\nb" from 0
// gives {0, 1, 3}.
Line LineAt(std::string_view s, std::size_t pos) {
  std::size_t i = pos;
  while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
  std::size_t next = i;
  if (i < s.size()) {
    next = i + 1;
    if (s[i] == '\r' && next < s.size() && s[next] == '\n') ++next;
  }
  return {pos, i, next};
}

bool IsQuotedFromLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == '>') ++i;
  return i > 0 && line.substr(i).starts_with("From ");
}

}  // namespace

std::vector<std::string_view> SplitMailbox(std::string_view mailbox) {
  std::vector<std::string_view> messages;
  bool in_message = false;
  std::size_t message_begin = 0;
  bool after_empty = true;  // the bytes' start counts as one
  std::size_t last_begin = 0;
  for (std::size_t pos = 0; pos < mailbox.size();) {
    const Line l = LineAt(mailbox, pos);
    const std::string_view text = mailbox.substr(l.Begin, l.End - l.Begin);
    if (after_empty && text.starts_with("From ")) {
      // The empty line before belongs to this separator.
      if (in_message) {
        // In "From a\n\nFrom b\n" both values are 7, so the first message is empty.
        const std::size_t end = last_begin > message_begin ? last_begin : message_begin;
        messages.push_back(mailbox.substr(message_begin, end - message_begin));
      }
      in_message = true;
      message_begin = l.Next;
    }
    // Set after the separator test, which needs the state of the line before: a "From " line right
    // after a separator stays message text.
    after_empty = text.empty();
    last_begin = l.Begin;
    pos = l.Next;
  }
  if (in_message) {
    std::size_t end = mailbox.size();
    if (after_empty && last_begin >= message_begin && message_begin < end) end = last_begin;
    messages.push_back(mailbox.substr(message_begin, end - message_begin));
  }
  return messages;
}

bool HasQuotedFromLine(std::string_view message) {
  for (std::size_t pos = 0; pos < message.size();) {
    const Line l = LineAt(message, pos);
    if (message[l.Begin] == '>' && IsQuotedFromLine(message.substr(l.Begin, l.End - l.Begin))) {
      return true;
    }
    pos = l.Next;
  }
  return false;
}

std::string UnquoteFromLines(std::string_view message) {
  std::size_t line_ends = 0;
  for (char c : message) line_ends += c == '\r' || c == '\n';
  std::string out;
  // A CR LF counts twice, so the room is at least one byte more for each line end.
  out.reserve(message.size() + line_ends);
  for (std::size_t pos = 0; pos < message.size();) {
    const Line l = LineAt(message, pos);
    std::size_t from = l.Begin;
    if (message[from] == '>' && IsQuotedFromLine(message.substr(l.Begin, l.End - l.Begin))) {
      ++from;
    }
    out.append(message.substr(from, l.Next - from));
    pos = l.Next;
  }
  return out;
}

}  // namespace orv
