/*
 * Pins three mappings: an error code to its message text, an errno value to an error code, and a
 * stored last error to the text it reports. Most codes find their text by number alone. Code 999
 * has none of its own, so its text travels beside it, from the errno mapping or from the caller of
 * set().
 */
#include "data/error_codes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zentory::data {
namespace {

TEST(ErrorText, FollowsTheLookupRules) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, ""},
      {1, "INVALID FUNCTION NUMBER"},
      {2, "FILE NOT FOUND"},
      {28, ""},
      {33, "RECORD NOT AVAILABLE"},
      {40, "CREATES DUPLICATE KEY"},
      {46, "KEY FILE MUST BE REBUILT"},
      {52, " HAS COMPILE ERRORS"},
      {73, "MEMO FILE NOT FOUND"},
      {74, "UNKNOWN ERROR"},
      {998, "UNKNOWN ERROR"},
      {-1, "UNKNOWN ERROR"},
  };
  // Code 28 gives an empty text while 74, 998 and -1 give UNKNOWN ERROR, so a blank result does
  // not mean that the lookup failed.
  for (const Case& c : cases) EXPECT_EQ(error_text(c.code), c.text) << "code " << c.code;
}

TEST(ErrorText, Code999CarriesTheRunTimeMessage) {
  EXPECT_EQ(error_text(999, "NO SPACE LEFT ON DEVICE"), "NO SPACE LEFT ON DEVICE");
}

TEST(ErrorCodeFromErrno, MapsSystemErrorsToTheTable) {
  std::string message;
  EXPECT_EQ(error_code_from_errno(ENOENT, &message), 2);
  EXPECT_EQ(error_code_from_errno(ENOTDIR, &message), 3);
  EXPECT_EQ(error_code_from_errno(EMFILE, &message), 4);
  EXPECT_EQ(error_code_from_errno(EROFS, &message), 5);
  EXPECT_EQ(error_code_from_errno(EACCES, &message), 5);
  EXPECT_EQ(error_code_from_errno(EBADF, &message), 6);
  EXPECT_EQ(error_code_from_errno(ENOMEM, &message), 8);
  // An errno that maps to 999 leaves its reason in message. The next call writes the same string,
  // so each text is checked before it.
  EXPECT_EQ(error_code_from_errno(ENOSPC, &message), 999);
  EXPECT_EQ(message, "NO SPACE LEFT ON DEVICE");
  EXPECT_EQ(error_code_from_errno(ENOLINK, &message), 999);
  EXPECT_EQ(message, "SYMBOLIC LINK LEADS NOWHERE");
}

TEST(LastError, TextFollowsTheCode) {
  LastError last;
  EXPECT_EQ(last.code(), 0);
  EXPECT_EQ(last.text(), "");
  last.set(35);
  EXPECT_EQ(last.text(), "RECORD NOT FOUND");
  last.set(999, "INPUT/OUTPUT ERROR");
  EXPECT_EQ(last.text(), "INPUT/OUTPUT ERROR");
  last.clear();
  EXPECT_EQ(last.text(), "");
}

}  // namespace
}  // namespace zentory::data
