// How a mail message is taken apart: its header, its parts, their
// encodings, and which part is the report.
#include "text/mail_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace orv {
namespace {

// The smallest report: its header line, its status title, and a line after.
constexpr char kReport[] =
    "Orvane game Alpha turn 1 Report for Humans\r\n\t\tStatus of Players\r\nend\r\n";

// The report's bytes, "UTF-16" for a part in UTF-16, or nothing.
std::optional<std::string> Report(std::string_view message) {
  std::optional<MailReport> found = FindReportInMail(message);
  if (!found) return std::nullopt;
  return found->Utf16 ? "UTF-16" : found->Bytes;
}

TEST(LooksLikeMail, FirstLineIsAFieldOrFrom) {
  struct Case {
    const char* bytes;
    bool mail;
  } cases[] = {
      {"From player@example.org Fri Dec 25 10:00:00 2026\n", true},
      {"Return-Path: <a@b>\r\n", true},
      {"X-Mailer2:x", true},
      {"From: a\r\n", true},
      {"Orvane game Alpha turn 1 Report for Humans\r\n", false},
      {"From:", true},
      {"Fromage: x", true},
      {"From  x", true},
      {"Subject : x", false},  // a blank before the ":"
      {":x", false},
      {"Sub_ject: x", false},
      {"Subject", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeMail(c.bytes), c.mail) << c.bytes;
}

TEST(DecodeQuotedPrintable, BytesSoftBreaksAndStrayEquals) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"plain\r\n", "plain\r\n"},
      {"=3D=3d=41=0D=0A", "==A\r\n"},
      {"----=\r\n----\r\n", "--------\r\n"},
      {"ab=\ncd=\ref", "abcdef"},
      {"end=", "end"},  // a soft break at the very end
      {"=G1 =4 =", "=G1 =4 "},
      {"a= \r\nb", "a= \r\nb"},  // "=" before a blank stays
      {"=\r\n=\r\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeQuotedPrintable(c.text), c.want) << c.text;
}

TEST(DecodeBase64, GroupsPaddingAndStrayCharacters) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"SGVsbG8=", "Hello"},
      {"SGVs\r\nbG8h", "Hello!"},
      {"SG Vs*bG\t8h", "Hello!"},  // outside the alphabet: passed over
      {"SGk=\r\nSGk=", "Hi"},      // decoding ends at the "=" that completes a group
      {"SA==SGk=", "H"},
      {"SGk", "Hi"},  // a last group of three characters
      {"SA", "H"},
      {"SGkhS", "Hi!"},  // a last group of one character gives nothing
      {"=SGk=", "Hi"},   // a "=" before two characters is passed over
      {"SA=B=", "H"},    // after a "=", only "=" completes the group
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBase64(c.text), c.want) << c.text;
}

TEST(FindReportInMail, ReadsHeaderFieldsAsMailDoes) {
  const std::string report = kReport;
  struct Case {
    std::string message;
    std::optional<std::string> want;
  } cases[] = {
      {"Subject: x\r\n\r\n" + report, report},
      // A mailbox's "From " line is passed over; the header ends at a line
      // that is neither a field nor a folded one.
      {"From a@b Fri Dec 25 10:00:00 2026\r\nSubject: x\r\n" + report, report},
      // Lone CRs end lines as well, and become CR LF.
      {"Subject: x\r\rOrvane game Alpha turn 1 Report for Humans\r\t\tStatus of Players\rend\r",
       report},
      // Folded fields, names and values without case.
      {"CONTENT-type: Text/Plain;\r\n charset=x\r\nContent-Transfer-Encoding:\r\n\tBASE64 \r\n\r\n"
       "T3J2YW5lIGdhbWUgQWxwaGEgdHVybiAxIFJlcG9ydCBmb3IgSHVtYW5zDQoJCVN0YXR1cyBvZiBQ\r\n"
       "bGF5ZXJzDQplbmQNCg==\r\n",
       report},
      // The first Content-Transfer-Encoding counts.
      {"Content-Transfer-Encoding: 8bit\r\nContent-Transfer-Encoding: base64\r\n\r\n" + report,
       report},
      {"Subject: x\r\n\r\nno report\r\n", std::nullopt},
      // A UTF-8 mark and LF line ends in the part are read past.
      {"Subject: x\n\n\xEF\xBB\xBFOrvane game Alpha turn 1 Report for Humans\n\t\tStatus of "
       "Players\nend\n",
       report},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Report(c.message), c.want) << testing::PrintToString(c.message);
  }
}

TEST(FindReportInMail, SplitsMultipartBodiesAtBoundaryLines) {
  const std::string report = kReport;
  const std::string part = "Content-Type: text/plain\r\n\r\n" + report;
  struct Case {
    std::string message;
    std::optional<std::string> want;
  } cases[] = {
      // The line end before a boundary line belongs to it.
      {"Content-Type: multipart/mixed; boundary=b\r\n\r\npreamble\r\n--b\r\n" + part +
           "\r\n--b--\r\nepilogue\r\n",
       report},
      {"Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n" + part + "--b--\r\n",
       report.substr(0, report.size() - 2)},
      // Quoted, with blanks and a ";" inside; the boundary line ends in blanks.
      {"Content-Type: multipart/mixed; BOUNDARY=\"a b;c\"; x=y\r\n\r\n--a b;c \t\r\n" + part +
           "\r\n--a b;c--  \r\n",
       report},
      // The boundary's case counts: "--B" is no boundary line of "b", so
      // the one part runs to the end, less its last line end.
      {"Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n" + part + "\r\n--B--\r\n",
       part.substr(28) + "\r\n--B--"},
      // A last part without a closing boundary ends at the end of the body,
      // less its last line end.
      {"Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nx\r\n--b\r\n" + part + "\r\n",
       report},
      // A line that only begins with the boundary is no boundary line.
      {"Content-Type: multipart/mixed; boundary=b\r\n\r\n--bx\r\n--b-\r\n--b\r\n" + part + "\r\n",
       report},
      // Other text after the boundary on its line makes it no boundary line:
      // it stays in the part.
      {"Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n" + part +
           "\r\n--b bogus\r\ntail\r\n--b--\r\n",
       report + "\r\n--b bogus\r\ntail"},
      // A body with no boundary line is one leaf part.
      {"Content-Type: multipart/mixed; boundary=b\r\n\r\n" + report, report},
      // Nested, with a forwarded message in it.
      {"Content-Type: multipart/mixed; boundary=o\r\n\r\n--o\r\n"
       "Content-Type: multipart/alternative; boundary=i\r\n\r\n--i\r\n\r\nnote\r\n--i--\r\n"
       "--o\r\nContent-Type: message/rfc822\r\n\r\nFrom: a@b\r\n"
       "Content-Type: multipart/mixed; boundary=f\r\n\r\n--f\r\n" +
           part + "\r\n--f--\r\n--o--\r\n",
       report},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Report(c.message), c.want) << testing::PrintToString(c.message);
  }
}

TEST(FindReportInMail, ChoosesTheFirstWholeReport) {
  const std::string note = "Orvane game Alpha turn 1 Report for Humans\r\nis attached\r\n";
  const std::string other =
      "Orvane game Beta turn 2 Report for Krells\r\nStatus of Players\r\n.\r\n";
  const auto mail = [](const std::string& a, const std::string& b, const std::string& c) {
    return "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\n" + a + "\r\n--b\r\n\r\n" +
           b + "\r\n--b\r\n\r\n" + c + "\r\n--b--\r\n";
  };
  // The note repeats the header line and has no status title: the report
  // after it is the one; of two reports, the first.
  EXPECT_EQ(Report(mail(note, kReport, other)), kReport);
  EXPECT_EQ(Report(mail("hello\r\n", other, kReport)), other);
  // No part is a whole report: the first part with a header line.
  EXPECT_EQ(Report(mail("hello\r\n", note, note + "x\r\n")), note);
  EXPECT_EQ(Report(mail("a\r\n", "b\r\n", "c\r\n")), std::nullopt);
}

// A forwarded message that came quoted-printable or base64, though it
// should not, is decoded before it is read.
TEST(FindReportInMail, EncodedForwardedMessageIsDecoded) {
  const std::string message =
      "Content-Type: message/rfc822\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
      "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "T3J2YW5lIGdhbWUgQWxwaGEgdHVybiAxIFJlcG9ydCBmb3IgSHVtYW5zDQoJCVN0YXR1cyBvZiBQ=\r\n"
      "bGF5ZXJzDQplbmQNCg=3D=3D\r\n";
  EXPECT_EQ(Report(message), kReport);
}

// Nesting deeper than the limit makes a leaf of the part at the limit, so
// that no message, however deep, costs more than that many readings.
TEST(FindReportInMail, DeepNestingEndsAtTheLimit) {
  std::string message;
  for (int k = 0; k < 100000; ++k) message += "Content-Type: message/rfc822\r\n\r\n";
  message += kReport;
  const std::optional<std::string> found = Report(message);
  ASSERT_TRUE(found.has_value());
  // The leaf at the limit holds the rest of the nesting, then the report.
  EXPECT_EQ(found->size(),
            message.size() -
                kMaxMailDepth * std::string("Content-Type: message/rfc822\r\n\r\n").size() -
                std::string("Content-Type: message/rfc822\r\n\r\n").size());
  EXPECT_TRUE(found->ends_with(kReport));

  std::string parts = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
  for (int k = 0; k < 200000; ++k) parts += "--b\r\n";
  parts += "--b\r\n\r\n" + std::string(kReport) + "\r\n";
  EXPECT_EQ(Report(parts), kReport);
}

TEST(UnflowText, JoinsFlowedLinesAsRfc3676Says) {
  struct Case {
    const char* text;
    bool del_sp;
    const char* want;
  } cases[] = {
      {"a \r\nb\r\n", false, "a b\r\n"},
      {"a \r\nb\r\n", true, "ab\r\n"},
      {"a \r\nb \r\nc\r\n", true, "abc\r\n"},
      // Space-stuffing: one leading blank goes, of every line not quoted.
      {" From x\r\n  y\r\n >z\r\n", false, "From x\r\n y\r\n>z\r\n"},
      // A line beginning ">" stays as it stands and ends the run-on: the
      // flowed line before it keeps its blank, even with DelSp.
      {"a \r\n> b \r\nc\r\n", true, "a \r\n> b \r\nc\r\n"},
      {"a \r\n>\r\n", false, "a \r\n>\r\n"},
      // The signature line does not run on; a flowed line runs on into it.
      {"-- \r\nx\r\n", true, "-- \r\nx\r\n"},
      {"a \r\n-- \r\n", true, "a-- \r\n"},
      {" -- \r\nx\r\n", true, "-- \r\nx\r\n"},  // stuffed, then the signature line
      // A flowed last line runs on into nothing.
      {"a \r\n", false, "a "},
      {"a \r\n", true, "a"},
      {"a ", true, "a"},
      // An empty line and a line of one (stuffed) blank are fixed lines.
      {"a \r\n\r\n \r\nb\r\n", false, "a \r\n\r\nb\r\n"},
      // Each line keeps its own line end.
      {"a\nb \rc\r\nd", false, "a\nb c\r\nd"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    std::string buffer = std::string("xx") + c.text + "yy";
    const std::size_t size = UnflowText(buffer, 2, std::string_view(c.text).size(), c.del_sp,
                                        LineEndForm::kEveryLineEnd);
    EXPECT_EQ(buffer.substr(2, size), c.want) << testing::PrintToString(c.text) << c.del_sp;
    EXPECT_TRUE(buffer.ends_with("yy"));  // nothing written past the text
  }
  // Lines end as the form reads them: a lone LF of a file with CR LF line
  // ends, or of CR CR LF ones, ends none.
  std::string file = "a \nb \r\nc\r\n";
  file.resize(UnflowText(file, 0, file.size(), true, LineEndForm::kAsItStands));
  EXPECT_EQ(file, "a \nbc\r\n");
  std::string doubled = "a \r\r\nb\r\r\n";
  doubled.resize(UnflowText(doubled, 0, doubled.size(), true, LineEndForm::kDoubledReturns));
  EXPECT_EQ(doubled, "ab\r\r\n");
}

// Where format=flowed applies (a text/plain leaf, the parameters in any
// case, after the transfer decoding) and where the line ends of a part are
// made CR LF (a part not sent base64).
TEST(FindReportInMail, UnflowsFlowedTextAndMakesLineEndsCrLf) {
  const std::string report = kReport;
  const std::string flowed =
      "Orvane game Alpha turn 1 \r\nReport for Humans\r\n\t\tStatus of Players\r\nend\r\n";
  struct Case {
    std::string message;
    std::optional<std::string> want;
  } cases[] = {
      {"Content-Type: text/plain; format=flowed\r\n\r\n" + flowed, report},
      {"Content-Type: TEXT/PLAIN; FORMAT=\"Flowed\"; charset=x\r\n\r\n" + flowed, report},
      {"Content-Type: text/plain; format=flowed; DelSp=YES\r\n\r\n"
       "Orvane game Alpha turn 1 Rep \r\nort for Humans\r\n\t\tStatus of Players\r\nend\r\n",
       report},
      {"Content-Type: text/plain; format=flowed\r\nContent-Transfer-Encoding: quoted-printable"
       "\r\n\r\nOrvane game Alpha turn 1 =\r\n=20Report for Humans\r\n\t\tStatus of "
       "Players\r\nend\r\n",
       "Orvane game Alpha turn 1  Report for Humans\r\n\t\tStatus of Players\r\nend\r\n"},
      // Not flowed (another format, another type, no parameter): the
      // header line stays cut in two.
      {"Content-Type: text/plain; format=fixed\r\n\r\n" + flowed, std::nullopt},
      {"Content-Type: text/html; format=flowed\r\n\r\n" + flowed, std::nullopt},
      {"Subject: x\r\n\r\n" + flowed, std::nullopt},
      // A part's line ends, any mixture, become CR LF: a bare LF at its end,
      // lone CRs, LFs.
      {"Subject: x\r\n\r\nOrvane game Alpha turn 1 Report for Humans\r\n\t\tStatus of "
       "Players\rend\n",
       report},
      // Unless every LF follows two CRs: read back as a file's CR CR LF is.
      {"Subject: x\r\n\r\nOrvane game Alpha turn 1 Report for Humans\r\r\n\t\tStatus of "
       "Players\r\r\nend\r\r\n",
       report},
      {"Content-Transfer-Encoding: quoted-printable\r\n\r\nOrvane game Alpha turn 1 Report for "
       "Humans=0D\n\t\tStatus of Players=0D\nend=0D\n",
       report},
      // A base64 part is a file's own bytes: a mixture stays.
      {"Content-Transfer-Encoding: base64\r\n\r\n"
       "T3J2YW5lIGdhbWUgQWxwaGEgdHVybiAxIFJlcG9ydCBmb3IgSHVtYW5zDQoJCVN0YXR1cyBvZiBQbGF5ZXJzCmVu"
       "ZA0K\r\n",
       "Orvane game Alpha turn 1 Report for Humans\r\n\t\tStatus of Players\nend\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Report(c.message), c.want) << testing::PrintToString(c.message);
  }
}

// A report in UTF-16 inside a part is known as one, so that it is refused
// as UTF-16; an 8-bit report in another part comes first.
TEST(FindReportInMail, TellsAPartInUtf16) {
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string(kReport)) {
    utf16 += c;
    utf16 += '\0';
  }
  std::string big_end;
  for (char c : std::string(kReport)) {
    big_end += '\0';
    big_end += c;
  }
  const auto attached = [](const std::string& a, const std::string& b) {
    return "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\n" + a + "\r\n--b\r\n\r\n" +
           b + "\r\n--b--\r\n";
  };
  EXPECT_EQ(Report(attached("hello", utf16)), "UTF-16");
  EXPECT_EQ(Report(attached("hello", big_end)), "UTF-16");
  EXPECT_EQ(Report(attached(utf16, kReport)), kReport);
  std::string other = "\xFF\xFE";
  for (char c : std::string("Hello\r\n")) other += std::string{c, '\0'};
  EXPECT_EQ(Report(attached("hello", other)), std::nullopt);
}

// A message of a mailbox is read from its first line, which may begin
// "From " once unquoted, and its report may take its copy's place.
TEST(FindReportInMailboxMessage, ReadsTheFirstLineAsAnyOther) {
  std::string message = std::string("From Zorgons: hi\r\n") + kReport;
  EXPECT_EQ(Report(message), kReport);  // a saved message's "From " line is passed over
  std::optional<MailReport> found = FindReportInMailboxMessage(message, nullptr);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Bytes, message);
  std::string owned = "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + message;
  found = FindReportInMailboxMessage(owned, &owned);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Bytes, message);
}

}  // namespace
}  // namespace orv
