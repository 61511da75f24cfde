// Programs as links: a page address whose fragment "#program=" carries a
// listing's UTF-8 text in base64url (RFC 4648 section 5, no padding), so
// that a program shared from a phone opens on the page or the desktop.
// Reading checks the link and returns the listing's text; it changes no
// machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillix {

// The fragment that follows "#" in a program link: "program=" and the
// listing encoded.
std::string ProgramLinkFragment(std::string_view listing);

// Whether `text` reads as a program link (an address with a "#program="
// fragment) rather than the name of a file.
bool IsProgramLink(std::string_view text);

// The listing a program link (or its fragment alone) carries; nothing, with
// the reason in `error`, for a link without a program or one whose
// characters are not base64url of UTF-8 text.
std::optional<std::string> ListingOfProgramLink(std::string_view link, std::string& error);

}  // namespace quillix
