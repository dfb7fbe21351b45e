// Fuzz target: the key decoder alone. The input is the byte stream a terminal sends;
// it is decoded whole, and again in pieces cut where the input's own bytes say; both
// must give the same valid key codes. The decoders live across inputs (making one
// reads the terminfo database) and are drained to the end after each.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal/key_decoder.h"

using namespace zentory::terminal;

namespace {

std::vector<int> decode_whole(std::string_view bytes) {
  static KeyDecoder decoder("xterm-256color");
  decoder.push(bytes);
  return decoder.take_all();
}

std::vector<int> decode_in_pieces(std::string_view bytes) {
  static KeyDecoder decoder("xterm-256color");
  std::vector<int> codes;
  fuzzing::Cuts cuts(7);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = cuts.next(static_cast<unsigned char>(bytes[at]), bytes.size() - at);
    decoder.push(bytes.substr(at, n));
    at += n;
    for (int code = decoder.next(); code != kNoKey; code = decoder.next()) codes.push_back(code);
  }
  const std::vector<int> rest = decoder.take_all();
  codes.insert(codes.end(), rest.begin(), rest.end());
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<int> whole = decode_whole(bytes);
  const std::vector<int> pieces = decode_in_pieces(bytes);
  for (const int code : whole) {
    if (!fuzzing::is_decoder_code(code)) {
      std::fprintf(stderr, "not a key code: %d\n", code);
      std::abort();
    }
  }
  if (whole != pieces) {
    std::fprintf(stderr, "the keys depend on how the bytes were cut\n");
    std::abort();
  }
  return 0;
}
