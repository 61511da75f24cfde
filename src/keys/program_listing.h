// Program memory as text and back: the listing one step a line, as the
// display lists it in program mode, and the reader of such a listing (or of
// lines of key names, keyed as in program mode). Reading checks and returns
// steps; it changes no machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillix {

struct MachineState;

// Every step code program mode can record, ascending: what the key handlers
// record from every prefix state they can reach.
const std::vector<std::int32_t>& RecordableStepCodes();

// The listing line of `code` at `line`, as the display shows it. Where two
// steps would look alike (the lower half of ENTER, a dot that lists nowhere)
// the line ends in the step's code in brackets, "  [4300]", so that reading
// it back gives this step and no other.
std::string ListingLine(int line, std::int32_t code);
// Lines 001 to the last, each ending in a newline; nothing for an empty memory.
std::string ProgramListing(const MachineState& m);

// Far more than 999 listed lines with their comments need: a larger text
// (a device, a wrong file, a picture on the clipboard) is no listing.
inline constexpr std::size_t kLargestListingBytes = std::size_t{1} << 20;

// Why a listing was refused: the line (counted from 1; 0 for the listing as
// a whole) and its text.
struct ListingProblem {
  int line = 0;
  std::string text;
  std::string reason;
};
// `line N: "text": reason`, or the reason alone for the whole listing. The
// quoted text is cut to a few hundred bytes and shows no control character,
// so a hostile line cannot act on the terminal that shows it.
std::string DescribeListingProblem(const ListingProblem& problem);

// Reads a listing into step codes. A line holds one listed step (its line
// number optional; blanks, case and ASCII spellings such as "x^2" forgiven)
// or key names as batch mode takes them ("f SST SQRT", "100"); blank lines
// and "#" comments are skipped. Keys that move the pointer or edit (SST,
// BST, <-, GTO CHS nnn, f PRGM) are refused: a line stands for steps, not
// for where they go. More than `room` steps are refused at the line that
// overflows; so are a listing with no step at all (clearing program memory
// is the keyboard's f PRGM), a NUL byte and more than kLargestListingBytes.
// On a refusal `steps` is left empty.
bool ReadListing(std::string_view text, int room, std::vector<std::int32_t>& steps,
                 ListingProblem& problem);

// Inserts steps after the current line as if they were keyed; the last one
// becomes current. The caller has checked the room.
void InsertListedSteps(MachineState& m, const std::vector<std::int32_t>& steps);
// Program memory becomes exactly `steps`, the pointer at line 000.
void ReplaceProgram(MachineState& m, const std::vector<std::int32_t>& steps);

// Steps that still fit beside the program in memory.
int ProgramRoom(const MachineState& m);

}  // namespace quillix
