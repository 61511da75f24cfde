// The command line of a seed corpus writer: the one directory it fills.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

// The directory named on the command line, created when missing; nothing,
// after a usage line, when the command line is anything else.
inline std::optional<std::filesystem::path> SeedDirectory(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return std::nullopt;
  }
  const std::filesystem::path directory = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  return directory;
}
