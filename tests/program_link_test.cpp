// Program links: a listing travels in an address's "#program=" fragment as
// base64url without padding and comes back byte for byte; a link that was
// cut, changed or carries something else is refused with its reason.

#include "keys/program_link.h"

#include <gtest/gtest.h>

#include <string>

namespace quillix {
namespace {

// RFC 4648's own examples, in the URL-safe alphabet without padding, and
// bytes that use the two characters where it differs from base64.
TEST(ProgramLink, EncodesAsRfc4648SectionFiveWithoutPadding) {
  const struct {
    std::string text;
    const char* encoded;
  } cases[] = {
      {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "-_-_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProgramLinkFragment(c.text), std::string("program=") + c.encoded);
  }
}

TEST(ProgramLink, AListingComesBackFromItsLinkByteForByte) {
  // The display's own characters (÷, ×, −, x², the soft hyphen of HYP⁻¹)
  // are several bytes each in UTF-8.
  const std::string listing =
      "001:    f  LBL  E\n002:      ÷\n003:      ×\n004:      −\n005:    g  x²\n"
      "006:    g  HYP\xC2\xAD\xC2\xB9 SIN\n007:    g  RTN\n";
  for (const std::string& page : {std::string("https://example.org/quillix/index.html#"),
                                  std::string("file:///q/index.html#"),
                                  std::string("http://127.0.0.1:8000/?layout=0#other=1&")}) {
    std::string error;
    const std::string link = page + ProgramLinkFragment(listing);
    EXPECT_TRUE(IsProgramLink(link)) << link;
    EXPECT_EQ(ListingOfProgramLink(link, error), listing) << error;
  }
  std::string error;
  EXPECT_EQ(ListingOfProgramLink(ProgramLinkFragment(listing), error), listing) << error;
}

TEST(ProgramLink, FileNamesAreNotLinks) {
  for (const char* name :
       {"prog.txt", "-", "/tmp/a#program=Zg", "docs/programs/gcd.txt",
        "https://example.org/index.html", "https://example.org/#layout=2", "://x#program=Zg"}) {
    EXPECT_FALSE(IsProgramLink(name)) << name;
  }
  EXPECT_TRUE(IsProgramLink("https://example.org/#program=Zg"));
}

TEST(ProgramLink, ALinkThatCannotCarryAListingSaysWhy) {
  const struct {
    const char* link;
    const char* reason;
  } cases[] = {
      {"https://example.org/#layout=2", "no \"#program=\""},
      {"https://example.org/#program=", "empty"},
      {"https://example.org/#program=Zm9v+YmFy", "not base64url"},  // base64's own "+"
      {"https://example.org/#program=Zm9v/YmFy", "not base64url"},  // and "/"
      {"https://example.org/#program=Zm9vY", "not base64url"},      // cut at one character
      {"https://example.org/#program=Zh", "not base64url"},         // bits after the last byte
      {"https://example.org/#program=_w", "not UTF-8"},             // the byte 0xFF
      {"https://example.org/#program=wK8", "not UTF-8"},            // an overlong "/"
      {"https://example.org/#program=7aCA", "not UTF-8"},           // a surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    std::string error;
    EXPECT_FALSE(ListingOfProgramLink(c.link, error).has_value());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // A link whose padding a mail program kept still reads.
  std::string error;
  EXPECT_EQ(ListingOfProgramLink("https://example.org/#program=Zm8=", error), "fo") << error;
}

}  // namespace
}  // namespace quillix
