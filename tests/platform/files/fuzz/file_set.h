// A set of files (data, memo, key, log, history and side files) packed into one fuzz input: per file,
// its number, the length of its packed form (u16, little-endian) and the packed bytes.
// Packing: a byte below 0x80 is followed by that many plus one literal bytes; a byte
// from 0x80 on stands for (byte - 0x7F) * 16 zero bytes. Key files are mostly zeros, so
// a whole set fits in a few kilobytes. Files not in the input are missing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim_file_system.h"

namespace zentory::files::testing {

// New files go at the end: a seed's file numbers keep their meaning.
inline constexpr const char* kFuzzFiles[] = {"INV.DAT", "INV.MEM", "INV.K01", "INV.K02", "INV.K03",
                                             "INV.K04", "INV.LOG", "INV.HST", "INV.TRM"};
inline constexpr std::size_t kFuzzFileCount = sizeof kFuzzFiles / sizeof kFuzzFiles[0];

std::vector<std::uint8_t> pack_file_set(const SimFileSystem& fs);
// Puts the files of `input` into `fs`; malformed parts are taken as far as they go.
void unpack_file_set(std::span<const std::uint8_t> input, SimFileSystem* fs);

}  // namespace zentory::files::testing
