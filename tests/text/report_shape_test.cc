// A report's shape is told as a run would find its header line and status
// title: checked on a table and against SourceReport itself.
#include "text/report_shape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>

#include "text/report.h"

namespace orv {
namespace {

constexpr char kHeader[] = "Orvane game Alpha turn 1 Report for Humans";

TEST(FindReportShape, HeaderAndStatusTitleAsTheRunFindsThem) {
  const std::string h = kHeader;
  struct Case {
    std::string bytes;
    ReportShape want;
  } cases[] = {
      {"", ReportShape::kNoHeader},
      {h, ReportShape::kNoHeader},
      {h + "\r\n", ReportShape::kNoHeader},  // the header on the last line
      {h + "\r\n\r\n", ReportShape::kHeaderOnly},
      {h + "\r\nStatus of Players\r\n", ReportShape::kHeaderOnly},  // the title on the last line
      {h + "\r\n  Status  of Players\r\n.", ReportShape::kHeaderAndStatus},
      {"Status of Players\r\n" + h + "\r\n.", ReportShape::kHeaderOnly},
      {"\t Orvane  a b c  d Report\r\nStatusofPlayers\r\n\r\n", ReportShape::kHeaderAndStatus},
      {"Orvane a b c d e Report\r\n.\r\n", ReportShape::kNoHeader},  // word 7
      {"orvane a b c d Report\r\n.\r\n", ReportShape::kNoHeader},
      {h + "\n.\n", ReportShape::kNoHeader},  // LF is no line end
      {h + "\r\x1A\r\n.\r\n", ReportShape::kNoHeader},
      {std::string(250, 'x') + "\r\n" + h + "\r\r\n", ReportShape::kHeaderOnly},
      // Cut at 255 characters: word 6 of the line is then "Repo".
      {"Orvane a b c d" + std::string(237, ' ') + "Report\r\n.\r\n", ReportShape::kNoHeader},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindReportShape(c.bytes), c.want) << testing::PrintToString(c.bytes);
  }
}

TEST(IsConvertedReport, TheFirstTwoLinesAConversionWrites) {
  const std::string first = "\tHumans Report for Orvane KVAR Alpha Turn 1 Dez comz adnaznachna";
  const std::string second = "\t\tOrvane KVAR version 3.xx convertion by the orv2kvar developers";
  const struct {
    std::string Bytes;
    bool Converted;
  } cases[] = {
      {first + "\r\n" + second + "\r\n\r\n", true},
      {first + "\r\n" + second, true},
      {"\tZ Report for Orvane KVAR G Turn 0 x\r\n\t\tOrvane KVAR version \r\n", true},
      {first + "\r\n", false},                                  // the second line missing
      {first + "\n" + second + "\n", false},                    // one line: LF is no line end
      {first.substr(1) + "\r\n" + second, false},               // no tab before the race
      {"\t Report for Orvane KVAR Alpha\r\n" + second, false},  // no race
      {"\tThe Humans Report for Orvane KVAR Alpha\r\n" + second, false},
      {first + "\r\n\tOrvane KVAR version 3.xx\r\n", false},
      {"\r\n" + first + "\r\n" + second, false},  // not at the top
      {std::string(kHeader) + "\r\n" + second, false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsConvertedReport(c.Bytes), c.Converted) << testing::PrintToString(c.Bytes);
  }
}

// The run's own reading: the header search of the driver, then the header
// step's search for the status title.
ReportShape ShapeAsTheRunReadsIt(const std::string& bytes) {
  SourceReport report(bytes);
  WordViews words;
  for (;;) {
    SplitWords(report.NextLine(), words);
    if (report.AtEnd()) return ReportShape::kNoHeader;
    if (words[1] == "Orvane" && words[6] == "Report") break;
  }
  return FindNextSection(report, "StatusofPlayers") ? ReportShape::kHeaderAndStatus
                                                    : ReportShape::kHeaderOnly;
}

// 20 000 texts of up to 39 pieces each, drawn from `pieces` with `seed`,
// each handed to `check` until one fails.
template <std::size_t N, typename Check>
void ForRandomTexts(const std::string (&pieces)[N], unsigned seed, Check check) {
  std::mt19937 random(seed);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k) bytes += pieces[random() % N];
    check(bytes);
    if (testing::Test::HasFatalFailure()) return;  // the first text that fails is enough
  }
}

TEST(FindReportShape, AgreesWithTheRunOnRandomBytes) {
  const std::string pieces[] = {"\r",
                                "\n",
                                "\x1A",
                                " ",
                                "\t",
                                "Orvane",
                                "Report",
                                "x",
                                "Status",
                                "of",
                                "Players",
                                "\r\n",
                                std::string(120, 'y')};
  ForRandomTexts(pieces, 19, [](const std::string& bytes) {
    ASSERT_EQ(FindReportShape(bytes), ShapeAsTheRunReadsIt(bytes)) << testing::PrintToString(bytes);
    // The header found without loading the bytes is the run's.
    SourceReport report(bytes);
    const FoundLine line = FindHeaderLine(report);
    const std::optional<ReportHeader> header = FindReportHeader(bytes);
    ASSERT_EQ(header.has_value(), line.has_value()) << testing::PrintToString(bytes);
    if (header) {
      const ReportHeader want = ReadHeaderWords(*line);
      ASSERT_EQ(std::tie(header->Game, header->Race, header->Turn),
                std::tie(want.Game, want.Race, want.Turn))
          << testing::PrintToString(bytes);
    }
  });
}

// A mail part's text is looked at before its line ends are mended, and
// mended in place when it is kept: both must agree with the mended copy.
TEST(FindReportShape, OfBytesToMendAgreesWithTheMendedCopy) {
  const std::string pieces[] = {"\r",
                                "\n",
                                "\r\r\n",
                                "\r\n",
                                "\x1A",
                                " ",
                                "Orvane",
                                "Report",
                                "x",
                                "Status",
                                "of",
                                "Players",
                                std::string(120, 'y')};
  ForRandomTexts(pieces, 23, [](const std::string& bytes) {
    for (LineEndForm form : {FindLineEndForm(bytes), LineEndForm::kEveryLineEnd}) {
      const std::string mended = MendedCopy(bytes, form);
      ASSERT_EQ(FindReportShape(bytes, form), ShapeAsTheRunReadsIt(mended))
          << testing::PrintToString(bytes) << static_cast<int>(form);
      std::string buffer = "zz" + bytes;
      MendInPlace(buffer, 2, bytes.size(), form);
      ASSERT_EQ(buffer, mended) << testing::PrintToString(bytes) << static_cast<int>(form);
    }
  });
}

}  // namespace
}  // namespace orv
