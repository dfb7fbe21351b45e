// Fuzz target: the whole way from terminal bytes to the keys a program reads. The
// input is the byte stream a terminal sends; it arrives in pieces, with pauses between
// some, cut where the input's own bytes say, through the scripted backend (which
// decodes as the terminal backend does, on a virtual clock) to a reader that looks and
// reads as the accept loop and the opening screen do. Every key read must be one of the
// program's key codes, the decoder's own codes never reach it, and with no pauses the
// keys must be those the decoder gives for the bytes as a whole. The backends and the
// decoder live across inputs (making a decoder reads the terminfo database) and are
// read to the end after each.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/scripted_backend.h"

using namespace zentory::terminal;

namespace {

[[noreturn]] void fail(const char* what, int code = 0) {
  std::fprintf(stderr, "%s %d\n", what, code);
  std::abort();
}

// The keys a reader gets, looking as the accept loop and the opening screen do: after a
// key, a look without waiting (KEY_WAITING) or with a short wait as the choice says;
// after finding none, a short wait (the clock loop's pass). Whatever is held at the end
// is read out.
std::vector<int> read_all(ScriptedBackend& b, std::uint32_t choice) {
  std::vector<int> keys;
  bool found = true;
  while (!b.script_empty() || found) {
    choice = choice * 1103515245u + 12345u;
    const int waited = b.peek_key(found && (choice >> 16) % 3 != 0 ? 0 : 5);
    found = waited != kNoKey;
    if (!found) continue;
    const int read = b.read_key();
    if (read != waited) fail("read a key other than the one waiting", read);
    keys.push_back(read);
  }
  try {
    for (;;) keys.push_back(b.read_key());
  } catch (const ScriptEnded&) {  // nothing is held any more
  }
  return keys;
}

ScriptedBackend& backend() {
  static ScriptedBackend b;
  b.set_idle_limit(ScriptedBackend::kDefaultIdleLimit * 1000);
  return b;
}

std::vector<int> keys_of_decoder(std::string_view bytes) {
  static KeyDecoder decoder("xterm-256color");
  decoder.push(bytes);
  std::vector<int> keys;
  for (const int code : decoder.take_all()) {
    if (code != kRefusedCharacter && code != kSuspendRequest) keys.push_back(code);
  }
  return keys;
}

std::vector<int> through_backend(std::string_view bytes, bool with_pauses) {
  ScriptedBackend& b = backend();
  fuzzing::Cuts cuts(9);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = cuts.next(static_cast<unsigned char>(bytes[at]), bytes.size() - at);
    b.bytes(bytes.substr(at, n));
    at += n;
    const std::uint32_t h = cuts.hash();
    if (with_pauses && (h >> 8) % 4 == 0) b.pause(1 + static_cast<int>((h >> 12) % 4));
  }
  return read_all(b, cuts.hash());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<int> paused = through_backend(bytes, true);
  for (const int code : paused) {
    if (!fuzzing::is_key_code(code)) fail("not a key code:", code);
  }
  if (through_backend(bytes, false) != keys_of_decoder(bytes)) {
    fail("the backend's keys differ from the decoder's");
  }
  return 0;
}
