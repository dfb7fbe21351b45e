/*
 * Checks how typed zip text and zip numbers are stored as five digits, a dash and four digits, and
 * read back as one number.
 */
#include "records/site_zip.h"

#include <gtest/gtest.h>

#include <string>

namespace zentory::records {
namespace {

TEST(SiteZip, StoringTextGoesThroughThePicture) {
  // Blank digit positions count as zero, so "12345" becomes "12345-0000", while a zip of zero is
  // stored as ten spaces.
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"12345", "12345-0000"}, {"12345-    ", "12345-0000"}, {"12345-6789", "12345-6789"},
      {"", "          "},      {"00000-0000", "          "}, {"     -0001", "00000-0001"},
  };
  for (const Case& c : cases) {
    SiteRecord site;
    store_zip_text(site, c.typed);
    EXPECT_EQ(site.ZIP.view(), c.stored) << c.typed;
  }
}

TEST(SiteZip, StoringANumberFormatsIt) {
  struct Case {
    double number;
    const char* stored;
  } cases[] = {
      {123456789, "12345-6789"},
      {123450000, "12345-0000"},
      {1, "00000-0001"},
      {0, "          "},
  };
  for (const Case& c : cases) {
    SiteRecord site;
    store_zip(site, c.number);
    EXPECT_EQ(site.ZIP.view(), c.stored);
    EXPECT_EQ(zip_number(site), c.number);
  }
}

TEST(SiteZip, ReadingTakesTheDigitPositions) {
  SiteRecord site;
  // The dash is passed over and the four blanks read as zeros, giving 123450000.
  site.ZIP = "12345-    ";
  EXPECT_EQ(zip_number(site), 123450000);
  site.ZIP = "";
  EXPECT_EQ(zip_number(site), 0);
}

}  // namespace
}  // namespace zentory::records
