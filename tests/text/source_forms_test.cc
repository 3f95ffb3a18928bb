// The forms a player may hold a report in, each read back to the report's
// own CR LF bytes; the forms that are not read back; UTF-16; and whether a
// file is a source report.
#include "text/source_forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "text/line_ends.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Turn1() { return ReadAll(fs::path(ORV_EXAMPLES) / "turn1.rep"); }

TEST(PrepareSource, EveryFormReadsAsTheCrLfReport) {
  struct Case {
    const char* file;
    SourceForm form;
    const char* original = "turn1.rep";  // in examples/, or else in the forms
  } cases[] = {
      {"lf.rep", SourceForm::kText},
      {"crcrlf.rep", SourceForm::kText},
      {"mark.rep", SourceForm::kText},
      {"mark_lf.rep", SourceForm::kText},
      {"mail_8bit.eml", SourceForm::kMailPart},
      {"mail_qp.eml", SourceForm::kMailPart},  // soft breaks in the 80-dash lines
      {"mail_base64.eml", SourceForm::kMailPart},
      {"mail_nested.eml", SourceForm::kMailPart},
      {"mail_forwarded.eml", SourceForm::kMailPart},
      {"mail_cover_note.eml", SourceForm::kMailPart},  // the note repeats the header line
      {"mail_lf.eml", SourceForm::kMailPart},
      // Its broadcast lines "From RACE: ..." quoted ">From RACE: ...".
      {"mbox_quoted.mbox", SourceForm::kMailPart, "from_lines.rep"},
      // Messages before and after the report that hold none.
      {"mbox_chatter.mbox", SourceForm::kMailPart},
      {"flowed.eml", SourceForm::kMailPart},
      {"flowed_delsp.eml", SourceForm::kMailPart},
      {"flowed_base64.eml", SourceForm::kMailPart},
      {"mail_bare_lf.eml", SourceForm::kMailPart},
      {"mail_crcrlf_qp.eml", SourceForm::kMailPart},
  };
  const std::string turn1 = Turn1();
  for (const Case& c : cases) {
    const std::string source = ReadAll(fs::path(ORV_TEXT_FORMS) / c.file);
    const std::string want = std::string_view(c.original) == "turn1.rep"
                                 ? turn1
                                 : ReadAll(fs::path(ORV_TEXT_FORMS) / c.original);
    const PreparedSource prepared = PrepareSource(source);
    EXPECT_EQ(prepared.Form, c.form) << c.file;
    ASSERT_TRUE(prepared.Bytes.has_value()) << c.file;
    EXPECT_EQ(*prepared.Bytes, want) << c.file;
    EXPECT_TRUE(IsSourceReport(source)) << c.file;
    // The run's way: a plain file's bytes read where they stand, when they
    // can be, give the report's lines.
    const PreparedSource in_place = PrepareSource(source, SourceBytes::kInPlace);
    EXPECT_EQ(in_place.Form, c.form) << c.file;
    SourceReport read;
    if (in_place.Bytes) {
      read.Load(*in_place.Bytes);
    } else {
      std::string own = source;
      if (in_place.DoubledReturns) {
        const std::size_t from = in_place.Read.From;
        own.resize(from + MendDoubledReturns(own.data() + from, own.size() - from));
      }
      read.Load(own, nullptr, in_place.Read);
    }
    SourceReport report(want);
    ASSERT_EQ(read.LineCount(), report.LineCount()) << c.file;
    for (std::size_t k = 0; k < report.LineCount(); ++k) {
      ASSERT_EQ(read.LineAt(k), report.LineAt(k)) << c.file << " line " << k;
    }
  }
  // A plain file's report is read where it stands, whatever its form.
  for (const char* file : {"lf.rep", "crcrlf.rep", "mark.rep", "mark_lf.rep"}) {
    EXPECT_FALSE(PrepareSource(ReadAll(fs::path(ORV_TEXT_FORMS) / file), SourceBytes::kInPlace)
                     .Bytes.has_value())
        << file;
  }
}

// The page and the library learn a report's game from this before the run:
// every form must name the game the run will name.
TEST(ReadReportHeader, EveryFormGivesTheRunsGameRaceAndTurn) {
  for (const char* file :
       {"lf.rep", "crcrlf.rep", "mark_lf.rep", "mail_qp.eml", "mail_base64.eml", "mail_nested.eml",
        "mail_cover_note.eml", "mbox_chatter.mbox", "flowed_delsp.eml"}) {
    const std::optional<ReportHeader> header =
        ReadReportHeader(ReadAll(fs::path(ORV_TEXT_FORMS) / file));
    ASSERT_TRUE(header.has_value()) << file;
    EXPECT_EQ(header->Game, "Alpha") << file;
    EXPECT_EQ(header->Race, "Humans") << file;
    EXPECT_EQ(header->Turn, 1) << file;
  }
  const std::optional<ReportHeader> plain = ReadReportHeader(Turn1());
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->Game, "Alpha");
  EXPECT_FALSE(ReadReportHeader(std::string("\xFF\xFEO\0r\0", 6)).has_value());
  EXPECT_FALSE(
      ReadReportHeader("Orvane a Alpha b 1 Report c Humans\r\n").has_value());  // last line
}

TEST(PrepareSource, ReportInItsOwnFormIsLeftAsItIs) {
  for (const char* name : {"turn0.rep", "turn1.rep"}) {
    const PreparedSource prepared = PrepareSource(ReadAll(fs::path(ORV_EXAMPLES) / name));
    EXPECT_EQ(prepared.Form, SourceForm::kText) << name;
    EXPECT_FALSE(prepared.Bytes.has_value()) << name;
    const PreparedSource in_place =
        PrepareSource(ReadAll(fs::path(ORV_EXAMPLES) / name), SourceBytes::kInPlace);
    EXPECT_FALSE(in_place.Bytes.has_value()) << name;
    EXPECT_EQ(in_place.Read.From, 0u) << name;
    EXPECT_FALSE(in_place.Read.LineFeedEnds) << name;
  }
}

// A report that lost only some of its CRs, or has some CR CR LF and some
// CR LF, is read as it stands: which reading was meant cannot be told.
TEST(PrepareSource, MixedLineEndsKeepTheirBytes) {
  const std::string report = Turn1();
  std::string some_lost = report;
  for (int k = 0; k < 10; ++k) some_lost.erase(some_lost.find("\r\n"), 1);
  std::string some_doubled = report;
  some_doubled.insert(some_doubled.find("\r\n"), "\r");
  std::string doubled_but_one = ReadAll(fs::path(ORV_TEXT_FORMS) / "crcrlf.rep");
  doubled_but_one.erase(doubled_but_one.rfind("\r\r\n"), 1);
  for (const std::string& source : {some_lost, some_doubled, doubled_but_one}) {
    const PreparedSource prepared = PrepareSource(source);
    EXPECT_EQ(prepared.Form, SourceForm::kText);
    EXPECT_FALSE(prepared.Bytes.has_value());
  }
}

TEST(PrepareSource, Utf16IsRefused) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    bool utf16;
  } cases[] = {
      {"\xFF\xFE"s
       "O\0r\0"s,
       true},  // Notepad's "Unicode", little end first
      {"\xFE\xFF"s
       "\0O\0r"s,
       true},
      {"\xFF\xFE"s, true},
      {"O\0r\0v\0"s, true},  // no mark
      {"\0O\0r"s, true},
      {"O\0\0\0"s, false},  // X 00 Y 00 needs Y other than 0
      {"\0\0\0O"s, false},
      {"O\0r"s, false},  // too short to tell
      {"\xEF\xBB\xBFOrvane"s, false},
      {"Orvane"s, false},
      {""s, false},
  };
  for (const Case& c : cases) {
    const PreparedSource prepared = PrepareSource(c.bytes);
    EXPECT_EQ(prepared.Form == SourceForm::kUtf16, c.utf16) << testing::PrintToString(c.bytes);
    if (c.utf16) {
      EXPECT_FALSE(prepared.Bytes.has_value());
    }
  }
}

TEST(PrepareSource, MessageWithoutReportIsReadAsText) {
  const std::string crlf = "From: a@example.org\r\nSubject: hello\r\n\r\nNo report here.\r\n";
  PreparedSource prepared = PrepareSource(crlf);
  EXPECT_EQ(prepared.Form, SourceForm::kText);
  EXPECT_FALSE(prepared.Bytes.has_value());

  // Saved with LF line ends: read back as any other source would be.
  prepared = PrepareSource(
      "\xEF\xBB\xBF"
      "Subject: hello\n\nNo report here.\n");
  EXPECT_EQ(prepared.Form, SourceForm::kText);
  EXPECT_EQ(prepared.Bytes, "Subject: hello\r\n\r\nNo report here.\r\n");
}

TEST(IsSourceReport, TellsReportsFromOtherFiles) {
  using namespace std::string_literals;
  const std::string turn1 = Turn1();
  struct Case {
    std::string bytes;
    bool report;
  } cases[] = {
      {turn1, true},
      {turn1.substr(0, 100), true},  // the first bytes of a long report
      {ReadAll(fs::path(ORV_TEXT_FORMS) / "mail_forwarded.eml"), true},
      {"\xFF\xFE"s
       "O\0r\0"s,
       true},
      // The mail's only part with the header line has no status title:
      // still the player's report.
      {"Subject: x\r\n\r\nOrvane game Alpha turn 1 Report for Humans\r\nmore\r\n", true},
      // A converted report, the run's own output.
      {"\tHumans Report for Orvane KVAR Alpha Turn 1 Dez comz adnaznachna\r\n"
       "\t\tOrvane KVAR version 3.xx convertion by the orv2kvar developers\r\n\r\n",
       false},
      {"Orvane game Alpha turn 1 Report for Humans\r\n", false},  // the header is the last line
      {"Subject: x\r\n\r\nNo report.\r\n", false},
      {"", false},
      {"\x7F"
       "ELF\2\1\1\0"s,
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSourceReport(c.bytes), c.report) << testing::PrintToString(c.bytes.substr(0, 60));
  }
}

// Which messages of a mailbox hold a report, and what a run then reads.
TEST(FindReportsInMailbox, CountsTheMessagesThatHoldAReport) {
  const std::string report =
      "Orvane game Alpha turn 1 Report for Humans\n\t\tStatus of Players\nend\n";
  const std::string crlf =
      "Orvane game Alpha turn 1 Report for Humans\r\n\t\tStatus of Players\r\nend\r\n";
  const std::string header_only = "Orvane game Beta turn 2 Report for Krells\nmore\n";
  const std::string chat = "From a\nSubject: hi\n\nNo report.\n\n";
  // A message without header fields is all body.
  const std::string one = chat + "From b\n" + report + "\n" + chat;
  std::vector<MailboxReport> found = FindReportsInMailbox("\xEF\xBB\xBF" + one);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Message, 2u);
  EXPECT_EQ(found[0].Form, SourceForm::kMailPart);
  EXPECT_EQ(found[0].Bytes, crlf);
  PreparedSource prepared = PrepareSource(one);
  EXPECT_EQ(prepared.Form, SourceForm::kMailPart);
  EXPECT_EQ(prepared.Bytes, crlf);

  // A header line without a status title holds a report too.
  const std::string two = "From a\n\n" + header_only + "\n" + chat + "From c\n\n" + report;
  found = FindReportsInMailbox(two);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Message, 1u);
  EXPECT_EQ(found[0].Bytes, "Orvane game Beta turn 2 Report for Krells\r\nmore\r\n");
  EXPECT_EQ(found[1].Message, 3u);
  prepared = PrepareSource(two);
  EXPECT_EQ(prepared.Form, SourceForm::kMailbox);
  EXPECT_EQ(prepared.Reports, 2u);
  EXPECT_FALSE(prepared.Bytes.has_value());
  EXPECT_TRUE(IsSourceReport(two));
  EXPECT_FALSE(ReadReportHeader(two).has_value());

  // None: the file is read as a plain one, the line-end rule of files and all.
  const std::string none = chat + chat;
  EXPECT_TRUE(FindReportsInMailbox(none).empty());
  prepared = PrepareSource(none);
  EXPECT_EQ(prepared.Form, SourceForm::kText);
  EXPECT_EQ(prepared.Bytes, "From a\r\nSubject: hi\r\n\r\nNo report.\r\n\r\n" +
                                std::string("From a\r\nSubject: hi\r\n\r\nNo report.\r\n\r\n"));
  EXPECT_FALSE(IsSourceReport(none));

  // Bytes that are no mailbox give no reports; a mail message stays one.
  EXPECT_TRUE(FindReportsInMailbox("Subject: x\n\n" + report).empty());

  // A message whose report part is in UTF-16 holds one, refused as UTF-16.
  std::string utf16 = "\xFF\xFE";
  for (char c : crlf) utf16 += std::string{c, '\0'};
  const std::string mailbox_utf16 =
      "From a\nContent-Type: multipart/mixed; boundary=b\n\n--b\n\n" + utf16 + "\n--b--\n";
  found = FindReportsInMailbox(mailbox_utf16);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Form, SourceForm::kUtf16);
  EXPECT_EQ(PrepareSource(mailbox_utf16).Form, SourceForm::kUtf16);
}

}  // namespace
}  // namespace orv
