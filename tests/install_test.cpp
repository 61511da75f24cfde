// cmake --install puts the program, its window module, its guide and the
// desktop entry with its icon where a desktop looks for them, and the program
// finds its module wherever the prefix is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/module_files.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison or search in the caller.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns void because ASSERT_EQ can only be used in such a function. A failure leaves this
// helper, not the test that called it.
void InstallInto(const std::filesystem::path& prefix) {
  // The CMake program and the build folder are compiled in as macros. The command goes through the
  // shell unquoted, so none of the paths may contain blanks. Only standard output is dropped;
  // errors from the install still appear.
  const std::string command = std::string(QUILLIX_CMAKE) + " --install " + QUILLIX_BUILD_DIR +
                              " --prefix " + prefix.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

constexpr char kWindowModule[] = "quillix_window.so";

// Creates the missing parent folders too. The content does not matter, since the lookup only asks
// whether the file exists.
void Touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "module";
}

TEST(ModuleFiles, FoundBesideTheProgramOrInTheInstalledModuleFolder) {
  // Each row lists the files to create and the one that must be found; an empty string means none
  // may be found.
  const struct {
    const char* layout;
    std::vector<std::string> files;  // relative to the root
    const char* found;               // the first candidate that exists
  } cases[] = {
      {"build tree", {"build/quillix_window.so"}, "build/quillix_window.so"},
      {"install prefix",
       {"usr/" QUILLIX_MODULE_DIR "/quillix_window.so"},
       "usr/" QUILLIX_MODULE_DIR "/quillix_window.so"},
      {"both: the build's own module wins",
       {"usr/bin/quillix_window.so", "usr/" QUILLIX_MODULE_DIR "/quillix_window.so"},
       "usr/bin/quillix_window.so"},
      {"neither", {"usr/lib/other/quillix_window.so"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    testing::TemporaryDirectory root;
    for (const std::string& file : c.files) Touch(root / file);
    // The first file tells where the program is supposed to be: "build/..." puts it in the build
    // folder, anything else in usr/bin. The program itself is never created, so the candidates
    // must follow from its path alone.
    const std::string programFolder = c.files.front().starts_with("build") ? "build" : "usr/bin";
    const std::vector<std::filesystem::path> candidates =
        ModuleCandidates(root / programFolder / "quillix", kWindowModule);
    // Takes the first candidate that exists, so the row with both modules checks the order of the
    // list and not just its content.
    const std::optional<std::filesystem::path> found = FirstExisting(candidates);
    if (*c.found == '\0') {
      EXPECT_EQ(found, std::nullopt);
    } else {
      EXPECT_EQ(found, root / c.found);
    }
  }
}

// The status stays -1 unless the command ended by a normal exit, which keeps it apart from real
// exit codes, 0 to 255.
struct ProgramRun {
  int status = -1;
  std::string err;
};

// The program started without a display, so that it loads its window module
// and ends at once; nothing is written outside `home`.
ProgramRun RunWithoutDisplay(const std::filesystem::path& program,
                             const std::filesystem::path& home) {
  const std::filesystem::path err = home / "stderr.txt";
  const std::string command =
      "timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=" + home.string() +
      " XDG_DATA_HOME=" + (home / "data").string() +
      " XDG_CONFIG_HOME=" + (home / "config").string() + " XDG_RUNTIME_DIR=" + home.string() + " " +
      program.string() + " 2> " + err.string();
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(err)};
}

TEST(Install, TheInstalledProgramLoadsItsWindowModule) {
  // Separate directories hold the installation, the state the runs write, and a copy of the
  // program with no module near it.
  testing::TemporaryDirectory prefix, home, lone;
  InstallInto(prefix.Path());
  const auto module = prefix / (std::string(QUILLIX_MODULE_DIR) + "/" + kWindowModule);
  EXPECT_TRUE(std::filesystem::is_regular_file(module));
  // With no module beside the program, the lookup below can only succeed through the installed
  // module folder.
  EXPECT_FALSE(std::filesystem::exists(prefix / (std::string("bin/") + kWindowModule)));
  EXPECT_EQ(FirstExisting(ModuleCandidates(prefix / "bin/quillix", kWindowModule)), module);

  // Installed, it gets as far as the build's own program does: the window
  // itself finds there is no display.
  const ProgramRun built = RunWithoutDisplay(QUILLIX_BINARY, home.Path());
  // Compared with the build's own run instead of a fixed message, so the test does not depend on
  // how a missing display is worded. Both runs use the same error file, but each result is read
  // before the next run overwrites it.
  const ProgramRun installed = RunWithoutDisplay(prefix / "bin/quillix", home.Path());
  EXPECT_EQ(installed.err.find("cannot load the window"), std::string::npos) << installed.err;
  EXPECT_EQ(installed.status, built.status);
  EXPECT_EQ(installed.err, built.err);

  // Without its module the program says so.
  std::filesystem::copy_file(prefix / "bin/quillix", lone / "quillix");
  // Adds the execute bit for the owner and keeps the permissions the copy already has.
  std::filesystem::permissions(lone / "quillix", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  const ProgramRun alone = RunWithoutDisplay(lone / "quillix", home.Path());
  EXPECT_EQ(alone.status, 1);
  EXPECT_NE(alone.err.find("cannot load the window"), std::string::npos) << alone.err;
}

// A batch run given `arguments`, with the dynamic loader reporting every
// library it loads (LD_DEBUG=libs) into the returned text.
ProgramRun RunReportingLibraries(const std::filesystem::path& program, const std::string& arguments,
                                 const std::filesystem::path& home) {
  const std::filesystem::path err = home / "libraries.txt";
  // The loader reports on standard error, so the returned text mixes its lines with the program's
  // own messages. Standard output is dropped, and the state is kept inside the given home.
  const std::string command = "timeout 60 env LD_DEBUG=libs HOME=" + home.string() +
                              " XDG_DATA_HOME=" + (home / "data").string() + " " +
                              program.string() + " --state " + (home / "state").string() + " " +
                              arguments + " > /dev/null 2> " + err.string();
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(err)};
}

// Whether the loader started `library` (a file name's beginning) in the run.
bool Loaded(const ProgramRun& run, const std::string& library) {
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    // The loader writes this line when it runs a library's initialisers, so a library that was
    // merely searched for does not count. The slash ties the match to the start of the file name:
    // "libz.so" matches ".../libz.so.1" but not another name that ends the same way.
    const std::size_t init = line.find("calling init: ");
    if (init != std::string::npos && line.find("/" + library, init) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The picture libraries come with the picture module, which a batch run
// loads only for a screenshot; the installed program finds it as the
// build's does, and one without it still answers.
TEST(Install, PictureLibrariesAreLoadedForAScreenshotOnly) {
  testing::TemporaryDirectory prefix, home, lone;
  InstallInto(prefix.Path());
  EXPECT_TRUE(std::filesystem::is_regular_file(
      prefix / (std::string(QUILLIX_MODULE_DIR) + "/quillix_pictures.so")));
  // The build's program and the installed one must behave alike, although they find the picture
  // module in different places.
  for (const std::filesystem::path& program :
       {std::filesystem::path(QUILLIX_BINARY), prefix / "bin/quillix"}) {
    SCOPED_TRACE(program);
    const ProgramRun plain = RunReportingLibraries(program, "--keys '2 ENTER 3 +'", home.Path());
    EXPECT_EQ(plain.status, 0) << plain.err;
    for (const char* library :
         {"libpng16.so", "libfreetype.so", "libz.so", "quillix_pictures.so"}) {
      EXPECT_FALSE(Loaded(plain, library)) << library;
    }
    const std::string png = (home / "face.png").string();
    const ProgramRun shot =
        RunReportingLibraries(program, "--keys 2 --screenshot " + png, home.Path());
    EXPECT_EQ(shot.status, 0) << shot.err;
    EXPECT_TRUE(Loaded(shot, "quillix_pictures.so"));
    EXPECT_TRUE(Loaded(shot, "libpng16.so"));
    // A PNG file starts with the byte 0x89 followed by these three letters, hence the offset of 1.
    EXPECT_EQ(ReadText(png).substr(1, 3), "PNG");
    // Removed so that the second program's check cannot read the picture left by the first.
    std::filesystem::remove(png);
  }

  std::filesystem::copy_file(prefix / "bin/quillix", lone / "quillix");
  std::filesystem::permissions(lone / "quillix", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  // Arithmetic needs no picture module, so a lone program still succeeds; only the screenshot
  // below has to fail.
  EXPECT_EQ(RunReportingLibraries(lone / "quillix", "--keys 2", home.Path()).status, 0);
  const ProgramRun alone = RunReportingLibraries(
      lone / "quillix", "--keys 2 --screenshot " + (home / "lone.png").string(), home.Path());
  EXPECT_NE(alone.status, 0);
  EXPECT_NE(alone.err.find("quillix_pictures.so"), std::string::npos) << alone.err;
}

TEST(Install, PutsProgramGuideEntryAndIcon) {
  testing::TemporaryDirectory prefix;
  InstallInto(prefix.Path());

  const auto program = prefix / "bin/quillix";
  EXPECT_TRUE(std::filesystem::is_regular_file(program));
  // Where the window looks for it first (tests/window/help_launcher_test.cpp).
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "share/doc/quillix/quillix.html"));
  EXPECT_NE(ReadText(prefix / "share/doc/quillix/quillix.html").find("id=\"Main_Contents\""),
            std::string::npos);

  const std::string entry = ReadText(prefix / "share/applications/example.quillix.Quillix.desktop");
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=quillix\n",
                           "\nIcon=quillix\n", "\nName=Quillix\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
  EXPECT_NE(ReadText(prefix / "share/icons/hicolor/scalable/apps/quillix.svg").find("<svg"),
            std::string::npos);
}

TEST(Install, PutsManPageMetainfoAndCompletion) {
  testing::TemporaryDirectory prefix;
  InstallInto(prefix.Path());
  // man-db reads the page compressed; gzip's magic opens the file.
  EXPECT_EQ(ReadText(prefix / "share/man/man1/quillix.1.gz").substr(0, 2), "\x1f\x8b");
  const std::string metainfo =
      ReadText(prefix / "share/metainfo/example.quillix.Quillix.metainfo.xml");
  // The id must equal the file name of the installed desktop entry, since that is how the metainfo
  // refers to it.
  EXPECT_NE(
      metainfo.find("<launchable type=\"desktop-id\">example.quillix.Quillix.desktop</launchable>"),
      std::string::npos);
  // The version is compiled into the searched text, so the metainfo needs a release entry for the
  // version being built.
  EXPECT_NE(metainfo.find("<release version=\"" QUILLIX_VERSION "\""), std::string::npos);
  EXPECT_NE(ReadText(prefix / "share/bash-completion/completions/quillix").find("complete "),
            std::string::npos);
}

}  // namespace
}  // namespace quillix
