/*
 * Turns the arguments into a checked CommandLine, prints the usage text and loads the skin that
 * was asked for. ParseCommandLine fills the struct one option at a time, then settles screen and
 * layout together once all of them are read; it stops at the first error with a message on `err`.
 * FindSkin and BatchOnlyOptionWithoutKeys work from the struct it leaves. FindSkin reads the
 * screen without testing it, so it must come after a parse that succeeded.
 */
#include "shell/batch/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

#include "keys/key_names.h"
#include "shell/batch/key_tokens.h"
#include "shell/data_directory.h"
#include "shell/face/zoom.h"
#include "shell/picture_module.h"
#include "shell/software/skin_files.h"
#include "shell/window_commands.h"

namespace quillix {
namespace {

// A printf format, not plain text: PrintUsage fills its one %s with the key names. A literal
// percent sign added here must be written as two, and a further conversion needs a further
// argument in both snprintf calls.
const char kUsage[] =
    "usage: quillix [--state FILE] [--screen WxH] [--layout N] [--zoom Z] [--skin NAME]\n"
    "                               open the calculator window\n"
    "       quillix --keys \"SEQUENCE\" [--json] [--tape] [--state FILE] [--clipboard TEXT]\n"
    "                     [--timeout SECONDS] [--lock-timeout SECONDS]\n"
    "                     [--screen WxH] [--layout N]\n"
    "                     [--screenshot FILE.png] [--zoom Z] [--skin NAME]\n"
    "       quillix [--state FILE] --list-program | --load-program LISTING\n"
    "       quillix --help | --version\n"
    "\n"
    "Without --keys the calculator opens in a window; --state, --screen, --layout,\n"
    "--zoom and --skin apply to it as they do to batch mode, --zoom being the\n"
    "window's first zoom.\n"
    "\n"
    "Batch mode taps the keys of SEQUENCE, as the stylus would, then prints the\n"
    "display as one line (main text, a blank and the exponent when one is shown).\n"
    "\n"
    "SEQUENCE is made of blank-separated, case-insensitive tokens:\n"
    "  a key name      a press and release of that key:\n"
    "                  %s\n"
    "                  (SQRT is the square-root key, EXP e^x, RDN R-DOWN, S+ the\n"
    "                  summation key, PHI column 10 row 0, MEM column 10 row 1)\n"
    "  12.5            a run of digits with at most one '.' types them one by one\n"
    "  @C,R            the key cell at column C (0-10, 0 the rightmost) and row R (0-3)\n"
    "  hold:MS:KEY     presses KEY, lets MS milliseconds pass, releases it\n"
    "  down:KEY        presses KEY and keeps it down: its preview shows\n"
    "  down:X,Y        presses at X,Y as pen:X,Y does and keeps the key down\n"
    "  up              releases the key that is down\n"
    "  undo, redo      take the last key press back, and do it again\n"
    "  copy, paste     the desktop's copy of X and paste of the clipboard's text\n"
    "                  (read whole, with the display's decimal mark, or refused)\n"
    "  wait:MS         lets MS milliseconds pass, firing timers as they fall due\n"
    "  pen:X,Y         a tap at X,Y of the window (client pixels, the face's top-left\n"
    "                  corner 0,0, each from -10000 to 10000) through the layout's\n"
    "                  hit test; a miss does nothing\n"
    "\n"
    "Time is virtual: nothing sleeps. A run still in progress after the last\n"
    "token is let finish; --timeout (real seconds, default 60, at most 1000000)\n"
    "bounds all runs together: the run going when it is up is stopped as a tap\n"
    "would, the rest of SEQUENCE is not typed and the exit status is then 3.\n"
    "SIGHUP, SIGTERM or SIGINT stop the run the same way; the state file is\n"
    "written and the status is 128+N for signal N.\n"
    "\n"
    "  --json          print the whole machine as one JSON object instead\n"
    "  --tape          print the tape first, one operation a line: its keys and X\n"
    "  --clipboard T   put T on the clipboard before the sequence runs\n"
    "  --screen WxH    the handheld screen: 240x320, 320x240, 240x240, 480x640 or\n"
    "                  640x480 (default 480x640, or the one --layout N needs)\n"
    "  --layout N      the layout the run starts in: 0 portrait, 2 and 3 turned\n"
    "                  portrait (narrow screens), 1 landscape (wide), 4 square;\n"
    "                  the state file's choice of layout is left as it is\n"
    "  --screenshot F  write the window after the sequence as the PNG file F,\n"
    "                  replaced whole as the state file is; F must be a regular\n"
    "                  file or missing, else nothing is run (status 6)\n"
    "  --zoom Z        window pixels per screen pixel of the screenshot (0.5-8,\n"
    "                  default 1)\n"
    "  --skin NAME     pictures from DATA/skins/NAME/CLASS/ID.png where CLASS is\n"
    "                  standard, square or double; the default skin fills gaps\n"
    "  --state FILE    start from the state file FILE and write it back when the\n"
    "                  sequence ends or ON ends the calculator; a missing or\n"
    "                  unusable FILE starts from the defaults (an unusable one\n"
    "                  is renamed FILE.bad when the sequence has been taken).\n"
    "                  FILE must be a regular file or missing: a directory,\n"
    "                  device, FIFO or socket is left alone and nothing is run.\n"
    "                  Through a symbolic link the file it leads to is written;\n"
    "                  a hard link is not kept (the file is replaced whole).\n"
    "                  One calculator writes FILE at a time: each holds a lock\n"
    "                  on FILE.lock beside it while it runs. Without --state no\n"
    "                  file is read or written.\n"
    "                  A FILE.lock that cannot serve as a lock (a directory,\n"
    "                  FIFO, link, another user's) is refused as a held one.\n"
    "                  When another writer got in meanwhile, the run's work is\n"
    "                  written beside FILE as FILE.conflict instead (status 4).\n"
    "  --lock-timeout S  wait at most S seconds (a plain decimal number, default\n"
    "                  5) for a window or another batch run that has FILE\n"
    "                  open; then nothing is run and the status is 7\n"
    "  --list-program  print the program of the state file (--state FILE, else\n"
    "                  the window's) as a listing, one line a step as program\n"
    "                  mode shows it; the file is only read, without the lock\n"
    "  --load-program L  program memory becomes the steps of the listing in the\n"
    "                  file L (- for standard input, or a program link, an\n"
    "                  address with #program=), and the state file is\n"
    "                  saved; a listing with a line that cannot be read, or\n"
    "                  more lines than memory holds (999, ERROR 4 on the\n"
    "                  calculator), or no step at all (f PRGM clears program\n"
    "                  memory), or a file that cannot be read or gives nothing\n"
    "                  within --timeout, leaves the state file as it was\n"
    "                  (status 2, the line named)\n"
    "  --help, -h      print this text\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 done, 2 bad command line, token, key the face lacks or state\n"
    "file (the state file is left as it was), 3 timeout, 4 the state file could\n"
    "not be written (the previous one is kept), 5 the display line could not be\n"
    "written to standard output (a full disk, a closed pipe; this outranks 3 and\n"
    "4), 6 the screenshot could not be written, 7 the state file is in use by\n"
    "another calculator or its lock file cannot serve (nothing is run or\n"
    "changed), 128+N stopped by signal N\n"
    "(the state file is still written).\n"
    "The state file is written before the display line and the screenshot.\n"
    "Each failure is also said on standard error.\n"
    "\n"
    "The user guide is quillix.html (man quillix for the short form).\n";

}  // namespace

void PrintUsage(std::ostream& out) {
  // Sized to the text, so a longer usage is never cut short.
  const std::string names = KeyNamesHelp();
  // The first snprintf writes nothing and only returns the length, which leaves out the closing
  // null. The buffer gets one more byte for it: a text of 100 characters needs 101.
  std::string text(std::snprintf(nullptr, 0, kUsage, names.c_str()) + 1, '\0');
  // The second pass writes the text, and its return value cuts the string back to that length, so
  // the closing null is not printed.
  text.resize(std::snprintf(text.data(), text.size(), kUsage, names.c_str()));
  out << text;
  // The window's chords, from the table the window itself uses.
  out << "\nIn the window (" << kMenuChords << " opens a menu with all of them):\n";
  for (const CommandBinding& b : CommandBindings()) {
    std::string chord(b.chord);
    // Pads the chord to a column of 16, or to two blanks past its end when it is longer, so the
    // command name never touches it: a chord of 6 characters takes 16 places, one of 15 takes 17.
    chord.resize(std::max<std::size_t>(chord.size() + 2, 16), ' ');
    out << "  " << chord << CommandName(b.command) << "\n";
  }
}

namespace {

// Without --screen, the screen is the one the layout asked for fits on.
bool CheckScreenAndLayout(CommandLine& o, std::ostream& err) {
  // From here on the screen is set, which the layout check below and FindSkin both rely on when
  // they dereference it.
  if (!o.screen) o.screen = o.layout ? ScreenFor(*o.layout) : kDefaultScreen;
  if (o.layout && !LayoutFits(*o.screen, *o.layout)) {
    err << "quillix: --layout " << *o.layout << " does not fit the " << o.screen->width << "x"
        << o.screen->height << " screen\n";
    return false;
  }
  return true;
}

}  // namespace

// Gives an empty UserSkin when no skin was asked for, and nothing when one was asked for but the
// data directory, the skin's folder or the picture functions are not to be had. A caller must tell
// these two apart: the first is a normal start, the second a failure already explained on `err`.
std::optional<UserSkin> FindSkin(const CommandLine& o, std::ostream& err) {
  if (!o.skin) return UserSkin{};
  std::string error;
  const std::optional<std::filesystem::path> data = DataDirectory(error);
  if (!data) {
    err << "quillix: --skin " << *o.skin << ": " << error << "\n";
    return std::nullopt;
  }
  const std::filesystem::path folder = SkinFolder(*data, *o.skin, o.screen->screenClass);
  // With an error code is_directory does not throw. A path that cannot be looked up gives false
  // and is reported like a folder that is not there.
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    err << "quillix: --skin " << *o.skin << ": no folder " << folder.string() << "\n";
    return std::nullopt;
  }
  // Asked for only once the folder is known to exist, so a start without --skin, or with a
  // mistyped name, ends before the picture functions are needed.
  const PictureFunctions* pictures = Pictures(error);
  if (pictures == nullptr) {
    err << "quillix: --skin " << *o.skin << ": " << error << "\n";
    return std::nullopt;
  }
  return pictures->loadUserSkin(folder, err);
}

namespace {

// Digits with at most one point among them (3, 0.5, .5, 2.): strtod alone
// would take 0x10 as 16 s, and inf, nan or 1e3 as well.
bool IsPlainDecimal(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      // A second point, a sign, a blank or a letter ends the check, so 1.2.3 and -1 are both
      // refused.
      return false;
    }
  }
  // At least one digit is required: an empty text or a lone point gets through the loop but is no
  // number.
  return digit;
}

}  // namespace

// Options may come in any order, and one given twice keeps its last value. Values are stored as
// they are read, so after a false return `o` is partly filled and should not be used. --help and
// --version only set their flags: a bad option after them still fails the parse.
bool ParseCommandLine(int argc, char** argv, CommandLine& o, std::ostream& err) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves `i` onto it, so the loop's own step
    // goes past it. For --state F --json, `i` goes from 1 to 2 here and the loop goes on at 3. The
    // value is taken whatever it looks like: --keys --json makes "--json" the sequence.
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        err << "quillix: " << name << " needs an argument\n";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--tape") {
      o.tape = true;
    } else if (arg == "--keys") {
      const auto v = value("--keys");
      if (!v) return false;
      o.keys = *v;
      o.haveKeys = true;
    } else if (arg == "--state") {
      // Assigns and tests in one step. The test is whether a value was there at all, so an empty
      // argument is accepted here.
      if (!(o.state = value("--state"))) return false;
    } else if (arg == "--clipboard") {
      if (!(o.clipboard = value("--clipboard"))) return false;
    } else if (arg == "--timeout") {
      const auto v = value("--timeout");
      if (!v) return false;
      char* end = nullptr;
      o.timeoutSeconds = std::strtod(v->c_str(), &end);
      // Refuses text with no number at its start, text with something after the number (5s), and
      // numbers out of range. The comparisons are negated so that a NaN, for which each comparison
      // is false, is refused too.
      if (end == v->c_str() || *end != '\0' || !(o.timeoutSeconds > 0) ||
          !(o.timeoutSeconds <= kLongestTimeoutSeconds)) {
        err << "quillix: --timeout needs a number of seconds above 0 and at most 1000000\n";
        return false;
      }
    } else if (arg == "--lock-timeout") {
      const auto v = value("--lock-timeout");
      if (!v) return false;
      // strtod sees only text that has passed IsPlainDecimal, so it needs no end pointer. A row of
      // digits too long for a double becomes infinity and fails the upper bound below. Zero is
      // allowed here, unlike for --timeout, and means no waiting.
      if (IsPlainDecimal(*v)) o.lockTimeoutSeconds = std::strtod(v->c_str(), nullptr);
      if (!IsPlainDecimal(*v) || !(o.lockTimeoutSeconds <= kLongestTimeoutSeconds)) {
        err << "quillix: --lock-timeout needs a number of seconds from 0 to 1000000\n";
        return false;
      }
    } else if (arg == "--screen") {
      const auto v = value("--screen");
      if (!v) return false;
      if (!(o.screen = ParseScreen(*v))) {
        err << "quillix: --screen " << *v << " is not a known screen (" << KnownScreens() << ")\n";
        return false;
      }
    } else if (arg == "--layout") {
      const auto v = value("--layout");
      if (!v) return false;
      // The length is tested first, so an empty value is refused before its first character is
      // looked at. Exactly one digit is allowed, which keeps out 10, +1 and 01.
      if (v->size() != 1 || (*v)[0] < '0' || (*v)[0] > '4') {
        err << "quillix: --layout needs a layout from 0 to 4\n";
        return false;
      }
      o.layout = (*v)[0] - '0';
    } else if (arg == "--zoom") {
      const auto v = value("--zoom");
      if (!v) return false;
      char* end = nullptr;
      const double zoom = std::strtod(v->c_str(), &end);
      // The bounds themselves are allowed. As with --timeout, the range test is written so that a
      // NaN fails it, and `o.zoom` is set only after the value has passed.
      if (end == v->c_str() || *end != '\0' || !(zoom >= kSmallestZoom && zoom <= kLargestZoom)) {
        err << "quillix: --zoom needs a number from " << kSmallestZoom << " to " << kLargestZoom
            << "\n";
        return false;
      }
      o.zoom = zoom;
    } else if (arg == "--screenshot") {
      if (!(o.screenshot = value("--screenshot"))) return false;
    } else if (arg == "--list-program") {
      o.listProgram = true;
    } else if (arg == "--load-program") {
      if (!(o.loadProgram = value("--load-program"))) return false;
    } else if (arg == "--skin") {
      if (!(o.skin = value("--skin"))) return false;
      // Checked here because FindSkin later makes the name part of a folder path.
      if (!ValidSkinName(*o.skin)) {
        err << "quillix: --skin needs the name of a folder under skins/ in the data directory\n";
        return false;
      }
    } else {
      // A bare word lands here too, since there are no positional arguments: a state file's name
      // without --state is an unknown option.
      err << "quillix: unknown option '" << arg << "' (see quillix --help)\n";
      return false;
    }
  }
  // Each of the three counts as 0 or 1, so --keys with --list-program adds up to 2 and is refused.
  // A sum of 0 is allowed.
  if (o.listProgram + o.loadProgram.has_value() + o.haveKeys > 1) {
    err << "quillix: --keys, --list-program and --load-program each run alone\n";
    return false;
  }
  // Left until all arguments are read, so --layout before --screen gives the same result as the
  // other way round.
  return CheckScreenAndLayout(o, err);
}

// The name returned is the first in the order of the tests below, not of the command line: --tape
// --json gives "--json".
std::optional<std::string> BatchOnlyOptionWithoutKeys(const CommandLine& o) {
  if (o.haveKeys) return std::nullopt;
  if (o.json) return "--json";
  if (o.tape) return "--tape";
  if (o.clipboard) return "--clipboard";
  if (o.screenshot) return "--screenshot";
  // The struct does not record whether a timeout was given, only its value. One equal to the
  // default counts as not given, so --timeout 60 is not named here while --timeout 30 is.
  if (o.timeoutSeconds != kDefaultTimeoutSeconds) return "--timeout";
  if (o.lockTimeoutSeconds != kDefaultLockTimeoutSeconds) return "--lock-timeout";
  return std::nullopt;
}

}  // namespace quillix
