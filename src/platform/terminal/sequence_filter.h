// Stands between the terminal and libtermkey: everything the terminal sends passes
// through here first, and only byte strings libtermkey is known to handle go on.
//
// libtermkey (0.22) misreads or crashes on much of what terminals send besides keys:
// a control sequence with a private marker or an intermediate byte (`CSI ( F`,
// `CSI ? 1 u`) indexes its key table out of bounds, a missing parameter (`CSI 27;5~`,
// `CSI ;5u`) hands it an uninitialised or negative code point, sixteen parameters
// overflow its argument array, and it knows no OSC, DCS, APC or PM strings and no SGR
// mouse reports, so their contents come out as typed characters. So the filter:
//  1. splits the bytes into characters and control sequences by their ECMA-48 shape
//     (7-bit `ESC [` or 8-bit 0x9B, `ESC O` or 0x8F, strings ended by BEL or ST);
//  2. passes on only the sequences that spell a key: CSI with at most three numeric
//     parameters and a final byte that names a key, with the parameters its form needs,
//     and SS3 with a final byte; 8-bit introducers become their 7-bit forms;
//  3. drops every other sequence whole: mouse reports (with the three raw bytes of the
//     old encoding), replies to queries, strings, sequences cut short by a byte that
//     cannot occur in them;
//  4. passes well-formed UTF-8 on as it is and turns each ill-formed part into U+FFFD,
//     so no stray 8-bit byte reaches libtermkey to be taken for an introducer;
//  5. rewrites the Linux console's `ESC [ [ A`..`E` to the standard forms of F1..F5.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zentory::terminal {

class SequenceFilter {
 public:
  // Filters `bytes` (the continuation of what came before) and appends what may go
  // on to `out`. Bytes that could still begin or continue a sequence are held.
  void push(std::string_view bytes, std::string* out);
  // True while bytes are held: a lone Esc, or a sequence or character not yet complete.
  bool holding() const { return state_ != State::kText; }
  // Resolves what is held as if no more bytes will come: a lone Esc goes on as Esc, an
  // unfinished character as U+FFFD, an unfinished sequence is dropped.
  void flush(std::string* out);

 private:
  enum class State { kText, kEsc, kCsi, kSs3, kString, kStringEsc, kMouse, kLinuxKey, kUtf8 };

  void take(unsigned char b, std::string* out);
  void text(unsigned char b, std::string* out);
  void end_csi(unsigned char final, std::string* out);
  void start(State state);
  // What a finished character or sequence does: goes on, or is dropped (and either way
  // ends an Alt combination).
  void emit(std::string_view bytes, std::string* out);
  void drop();

  State state_ = State::kText;
  std::string sequence_;    // parameter and intermediate bytes of the CSI being read
  bool too_long_ = false;   // more of them than any key has: the CSI is dropped
  int left_ = 0;            // bytes still to come: continuation bytes, mouse bytes
  unsigned char lead_ = 0;  // the UTF-8 lead byte being continued
  std::string utf8_;        // the character so far
  bool after_esc_ = false;  // an Esc came before the character or sequence being read
};

}  // namespace zentory::terminal
