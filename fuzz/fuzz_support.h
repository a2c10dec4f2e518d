// Shared by the fuzz targets: a scratch game directory per process and a
// check that stops the run with a message libFuzzer keeps beside the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A fresh directory (on /dev/shm where there is one: saves sync every file,
// and a synced disk would slow each run a hundredfold), removed at exit.
std::filesystem::path MakeScratchDirectory(std::string_view tag);

// Aborts, so libFuzzer saves the input as a crash.
void Require(bool condition, std::string_view what);

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// Removes everything inside the directory, whatever its permissions.
void EmptyDirectory(const std::filesystem::path& dir);
