/*
 * Checks how the data directory is chosen from XDG_DATA_HOME and HOME, how it is created, and what
 * happens when a file blocks it. The choice is tested through DataDirectoryFrom, which takes both
 * values as arguments. Only the state file test changes the process environment, and it has to put
 * it back.
 */
#include "shell/data_directory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "temporary_directory.h"

namespace quillix::testing {
namespace {

TEST(DataDirectory, ComesFromAbsolutePathsOnly) {
  // A null pointer stands for an unset variable. An empty or relative XDG value falls back to
  // HOME, and if that is not absolute either, there is no directory.
  const struct {
    const char* xdgDataHome;
    const char* home;
    std::optional<std::string> directory;
  } cases[] = {
      {"/data", "/home/ann", "/data/quillix"},
      {nullptr, "/home/ann", "/home/ann/.local/share/quillix"},
      {"", "/home/ann", "/home/ann/.local/share/quillix"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/quillix"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "home/ann", std::nullopt},
      {"../data", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + " " +
                 (c.home ? c.home : "(unset)"));
    const std::optional<std::filesystem::path> found = DataDirectoryFrom(c.xdgDataHome, c.home);
    // Stops here on a mismatch, so the comparison below never dereferences an empty expected
    // value.
    ASSERT_EQ(found.has_value(), c.directory.has_value());
    if (found) {
      EXPECT_EQ(found->string(), *c.directory);
    }
  }
}

TEST(DataDirectory, MissingDirectoriesAreCreatedPrivate) {
  TemporaryDirectory temporary;
  const std::filesystem::path nested = temporary / "a/b/quillix";
  std::string error;
  ASSERT_TRUE(EnsureDirectory(nested, error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat(nested.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: full access for the owner, none
  // for others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(EnsureDirectory(nested, error));  // already there
}

TEST(DataDirectory, AFileInTheWayIsAnError) {
  TemporaryDirectory temporary;
  WriteBytes(temporary / "quillix", {1});
  std::string error;
  EXPECT_FALSE(EnsureDirectory(temporary / "quillix", error));
  // Here the file stands where a parent directory is needed.
  EXPECT_FALSE(EnsureDirectory(temporary / "quillix/inner", error));
  EXPECT_NE(error.find("quillix"), std::string::npos) << error;
}

TEST(DataDirectory, TheStateFileLivesInXdgDataHome) {
  TemporaryDirectory temporary;
  const char* previous = std::getenv("XDG_DATA_HOME");
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  const std::optional<std::string> saved =
      previous ? std::optional<std::string>(previous) : std::nullopt;
  ::setenv("XDG_DATA_HOME", temporary.Path().c_str(), 1);
  std::string error;
  const std::optional<std::filesystem::path> file = StateFilePath(error);
  // The environment is restored before the first ASSERT, which would otherwise leave the test
  // early with the variable still changed.
  if (saved) {
    ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  ASSERT_TRUE(file.has_value()) << error;
  EXPECT_EQ(*file, temporary.Path() / "quillix" / "qllx121se");
  EXPECT_TRUE(std::filesystem::is_directory(temporary / "quillix"));
  EXPECT_FALSE(std::filesystem::exists(*file));  // only the directory is made here
}

}  // namespace
}  // namespace quillix::testing
