/*
 * Disk fixtures and the aborting check behind the fuzz targets. Each scratch directory made is
 * added to one process-wide list, which a handler empties from disk at normal exit; failing to
 * make a directory or write a fixture ends the run through Require.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path>& ScratchDirectories() {
  static std::vector<fs::path> dirs;
  return dirs;
}

void RemoveScratchDirectories() {
  std::error_code ignored;
  for (const fs::path& dir : ScratchDirectories()) {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir, ignored);
  }
}

}  // namespace

fs::path MakeScratchDirectory(std::string_view tag) {
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  const fs::path base = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                            ? shm
                            : fs::temp_directory_path();
  std::string pattern = (base / ("stump-fuzz-" + std::string(tag) + "-XXXXXX")).string();
  // mkdtemp replaces the six X in place, so pattern holds the real path from here on.
  Require(::mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory");
  // The call here builds the list before the handler is registered; exit runs in reverse order, so
  // the handler still finds the list alive.
  if (ScratchDirectories().empty()) std::atexit(RemoveScratchDirectories);
  ScratchDirectories().push_back(pattern);
  return pattern;
}

void Require(bool condition, std::string_view what) {
  if (condition) return;
  std::fprintf(stderr, "FUZZ CHECK FAILED: %.*s\n", static_cast<int>(what.size()), what.data());
  // abort runs no exit handlers, so a failed check leaves the scratch directory on disk.
  std::abort();
}

Bytes ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // A missing file gives the same result as an empty one.
  if (!in) return {};
  Bytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WriteFileBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  Require(static_cast<bool>(out), "cannot write a fixture file");
}

void EmptyDirectory(const fs::path& dir) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    // A test may leave a read-only directory behind; a link is never followed.
    if (!entry.is_symlink(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    // The directory itself stays, since a target may be working in it.
    fs::remove_all(entry.path(), ignored);
  }
}
