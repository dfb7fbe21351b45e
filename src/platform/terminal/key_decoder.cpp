/*
 * Turns terminal bytes into the key codes of keys.h, using libtermkey as the parser. Pushed bytes
 * go through the sequence filter into a backlog and from there into libtermkey's limited buffer;
 * next() and flush() take keys out and translate each with code_of(). Translation settles first
 * which key it is, a named key or a character, and applies the modifiers second. A caller pushes,
 * takes codes until kNoKey, and calls flush() only when waiting() stays true past the Esc delay.
 */
#include "platform/terminal/key_decoder.h"

#include <termkey.h>

#include <array>
#include <cstring>
#include <optional>

#include "platform/terminal/cp437.h"
#include "platform/terminal/keys.h"

namespace zentory::terminal {

namespace {

// Lies apart from the key codes, kNoKey and the decoder's own -1 and -2, so it can share their int
// return. next() and flush() drop it, so no caller sees it.
constexpr int kIgnored = -100;

// Keys that have names, before their modifiers are applied.
enum class Named {
  // The order is the row order of kNamedCodes: a key added or moved here needs the same change
  // there.
  kEnter,
  kEsc,
  kTab,
  kBackspace,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kUp,
  kDown,
  kLeft,
  kRight,
  kIns,
  kDel
};

struct NamedCodes {
  int plain, shifted, ctrl;  // kIgnored where the key has no code
};

// Indexed by Named: kTab is 2, so row 2 must be Tab's. Where the second column repeats the first,
// Shift makes no difference; Ctrl with Up, Down, Ins, Del or Tab gives no key.
constexpr std::array<NamedCodes, 14> kNamedCodes = {{
    {kEnter, kShiftEnter, kCtrlEnter},
    {kEsc, kShiftEsc, kCtrlEsc},
    {kTab, kShiftTab, kIgnored},
    {kBackspace, kBackspace, kCtrlBackspace},
    {kHome, kHome, kCtrlHome},
    {kEnd, kEnd, kCtrlEnd},
    {kPgUp, kPgUp, kCtrlPgUp},
    {kPgDn, kPgDn, kCtrlPgDn},
    {kUp, kUp, kIgnored},
    {kDown, kDown, kIgnored},
    {kLeft, kLeft, kCtrlLeft},
    {kRight, kRight, kCtrlRight},
    {kIns, kIns, kIgnored},
    {kDel, kDel, kIgnored},
}};

constexpr int kShift = TERMKEY_KEYMOD_SHIFT;
constexpr int kAlt = TERMKEY_KEYMOD_ALT;
constexpr int kCtrl = TERMKEY_KEYMOD_CTRL;

// Compares the whole modifier set, so a combination such as Ctrl-Shift matches no column and is
// ignored.
int apply_modifiers(Named key, int mods) {
  const NamedCodes& codes = kNamedCodes[static_cast<std::size_t>(key)];
  if (mods == 0) return codes.plain;
  if (mods == kShift) return codes.shifted;
  if (mods == kCtrl) return codes.ctrl;
  return kIgnored;
}

// What a key pad key stands for: a named key or a character.
struct Meaning {
  std::optional<Named> named;
  // 0 together with an empty `named` means no key at all.
  char32_t character = 0;
};

std::optional<Meaning> keysym_meaning(TermKeySym sym) {
  switch (sym) {
    case TERMKEY_SYM_ENTER:
    case TERMKEY_SYM_KPENTER:
      return Meaning{Named::kEnter};
    case TERMKEY_SYM_ESCAPE:
      return Meaning{Named::kEsc};
    case TERMKEY_SYM_TAB:
      return Meaning{Named::kTab};
    // SYM_DEL is the DEL byte 0x7F, which many terminals send for Backspace; the Delete key is
    // SYM_DELETE, below.
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL:
      return Meaning{Named::kBackspace};
    // Some terminals send for Home and End the sequences that libtermkey names Find and Select.
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND:
      return Meaning{Named::kHome};
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT:
      return Meaning{Named::kEnd};
    case TERMKEY_SYM_PAGEUP:
      return Meaning{Named::kPgUp};
    case TERMKEY_SYM_PAGEDOWN:
      return Meaning{Named::kPgDn};
    case TERMKEY_SYM_UP:
      return Meaning{Named::kUp};
    case TERMKEY_SYM_DOWN:
      return Meaning{Named::kDown};
    case TERMKEY_SYM_LEFT:
      return Meaning{Named::kLeft};
    case TERMKEY_SYM_RIGHT:
      return Meaning{Named::kRight};
    case TERMKEY_SYM_INSERT:
      return Meaning{Named::kIns};
    case TERMKEY_SYM_DELETE:
      return Meaning{Named::kDel};
    case TERMKEY_SYM_SPACE:
      return Meaning{std::nullopt, U' '};
    case TERMKEY_SYM_KPPLUS:
      return Meaning{std::nullopt, U'+'};
    case TERMKEY_SYM_KPMINUS:
      return Meaning{std::nullopt, U'-'};
    case TERMKEY_SYM_KPMULT:
      return Meaning{std::nullopt, U'*'};
    case TERMKEY_SYM_KPDIV:
      return Meaning{std::nullopt, U'/'};
    case TERMKEY_SYM_KPCOMMA:
      return Meaning{std::nullopt, U','};
    case TERMKEY_SYM_KPPERIOD:
      return Meaning{std::nullopt, U'.'};
    case TERMKEY_SYM_KPEQUALS:
      return Meaning{std::nullopt, U'='};
    default:
      break;
  }
  // Relies on KP0 to KP9 being consecutive: KP7 gives '0' + 7, the character '7'.
  if (sym >= TERMKEY_SYM_KP0 && sym <= TERMKEY_SYM_KP9) {
    return Meaning{std::nullopt, static_cast<char32_t>(U'0' + (sym - TERMKEY_SYM_KP0))};
  }
  return std::nullopt;
}

// The kitty protocol sends key pad keys as private-use code points.
constexpr char32_t kKittyKeypadFirst = 57399;  // KP_0
// The index is the code point less kKittyKeypadFirst, so the order is fixed: 57414 is entry 15,
// Enter.
constexpr std::array<Meaning, 29> kKittyKeypad = {{
    {std::nullopt, U'0'}, {std::nullopt, U'1'}, {std::nullopt, U'2'}, {std::nullopt, U'3'},
    {std::nullopt, U'4'}, {std::nullopt, U'5'}, {std::nullopt, U'6'}, {std::nullopt, U'7'},
    {std::nullopt, U'8'}, {std::nullopt, U'9'}, {std::nullopt, U'.'},  // KP_DECIMAL
    {std::nullopt, U'/'},                                              // KP_DIVIDE
    {std::nullopt, U'*'},                                              // KP_MULTIPLY
    {std::nullopt, U'-'},                                              // KP_SUBTRACT
    {std::nullopt, U'+'},                                              // KP_ADD
    {Named::kEnter},                                                   // KP_ENTER
    {std::nullopt, U'='},                                              // KP_EQUAL
    {std::nullopt, U','},                                              // KP_SEPARATOR
    {Named::kLeft},       {Named::kRight},      {Named::kUp},         {Named::kDown},
    {Named::kPgUp},       {Named::kPgDn},       {Named::kHome},       {Named::kEnd},
    {Named::kIns},        {Named::kDel},        {std::nullopt, 0},  // KP_BEGIN: no key
}};

int character_code(char32_t cp, int mods) {
  if (mods & kAlt) return kIgnored;
  if (mods & kCtrl) {
    if (mods & kShift) return kIgnored;
    char letter;
    // Either case is accepted and folded to upper case, as ctrl_letter() and the switch expect
    // capitals.
    if (cp >= U'a' && cp <= U'z') {
      letter = static_cast<char>('A' + (cp - U'a'));
    } else if (cp >= U'A' && cp <= U'Z') {
      letter = static_cast<char>(cp);
    } else {
      return kIgnored;
    }
    // Letters with a meaning of their own come first; the rest keep their letter code, so Ctrl-S
    // is 512 + 83 = 595.
    switch (letter) {
      case 'C':
        return kCtrlBreak;
      case 'W':
      case 'J':
        return kCtrlEnter;
      case 'Q':
        return kCtrlEsc;
      case 'U':
        return kCtrlPgUp;
      case 'D':
        return kCtrlPgDn;
      case 'H':
        return kCtrlBackspace;
      case 'Z':
        return kSuspendRequest;
      default:
        return ctrl_letter(letter);
    }
  }
  if (cp < U' ') return kIgnored;
  const auto byte = unicode_to_cp437(cp);
  // Printable codes start at 32, so a lower byte is refused too; 0 would even read as kNoKey. An é
  // is byte 0x82 and returns 130, while the euro sign has no byte and is refused.
  if (!byte || *byte < 0x20) return kRefusedCharacter;
  return *byte;
}

int meaning_code(const Meaning& m, int mods) {
  if (m.named) return apply_modifiers(*m.named, mods);
  if (m.character == 0) return kIgnored;
  // A key pad character is the character whatever Shift says.
  return character_code(m.character, mods & ~kShift);
}

int code_of(const TermKeyKey& key) {
  // Only Shift, Alt and Ctrl count: Caps Lock and Num Lock (and Super, Hyper, Meta)
  // must not turn Ctrl-Enter into something else.
  const int mods = key.modifiers & (kShift | kAlt | kCtrl);
  // The type read as the number it is, so that a value outside the enumeration (what
  // libtermkey gave for sequences the filter now keeps from it) is no key rather than
  // undefined behaviour.
  static_assert(sizeof key.type == sizeof(int));
  int type;
  std::memcpy(&type, &key.type, sizeof type);
  // Mouse reports and libtermkey's other event types leave here as well, before the switch reads
  // key.type as an enumeration.
  if (type != TERMKEY_TYPE_UNICODE && type != TERMKEY_TYPE_KEYSYM &&
      type != TERMKEY_TYPE_FUNCTION) {
    return kIgnored;
  }
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE: {
      const char32_t cp = static_cast<char32_t>(key.code.codepoint);
      // Must come before the private-use test below: 57399 is 0xE037, inside that range, and the
      // key pad would be dropped with the rest.
      if (cp >= kKittyKeypadFirst && cp < kKittyKeypadFirst + kKittyKeypad.size()) {
        return meaning_code(kKittyKeypad[cp - kKittyKeypadFirst], mods);
      }
      if (cp >= 0xE000 && cp <= 0xF8FF) return kIgnored;  // other kitty functional keys
      return character_code(cp, mods);
    }
    case TERMKEY_TYPE_KEYSYM: {
      // The Linux console's terminfo names Ctrl-Z its suspend key.
      if (key.code.sym == TERMKEY_SYM_SUSPEND && mods == 0) return kSuspendRequest;
      const auto m = keysym_meaning(key.code.sym);
      return m ? meaning_code(*m, mods) : kIgnored;
    }
    case TERMKEY_TYPE_FUNCTION: {
      int n = key.code.number;
      // Kept apart from `mods`, because a renumbered key carries its Shift in the number while
      // `mods` is 0.
      int shift = mods & kShift;
      // xterm-style terminals describe Shift-F1..F10 as F13..F22.
      if (n >= 13 && n <= 22 && mods == 0) {
        // F15 becomes 3 with Shift, and so kShiftF1 + 2 = 1027.
        n -= 12;
        shift = kShift;
      }
      // F11 and F12 stop here, as does a function key with Ctrl or Alt.
      if (n < 1 || n > 10 || (mods & ~kShift) != 0) return kIgnored;
      return shift ? kShiftF1 + (n - 1) : function_key(n);
    }
    default:
      return kIgnored;
  }
}

// A null `term` counts as xterm, and each fallback is tried only when the one before gave no
// instance. The result may still be null, which the decoder's methods check for. The flag makes
// libtermkey read UTF-8 whatever the locale says.
TermKey* open_termkey(const char* term) {
  constexpr int kFlags = TERMKEY_FLAG_UTF8;
  TermKey* tk = termkey_new_abstract(term ? term : "xterm", kFlags);
  if (!tk) tk = termkey_new_abstract("xterm", kFlags);
  if (!tk) tk = termkey_new_abstract("vt100", kFlags);
  return tk;
}

}  // namespace

KeyDecoder::KeyDecoder(const char* term) : tk_(open_termkey(term)) {
  if (!tk_) return;
  termkey_set_canonflags(tk_, termkey_get_canonflags(tk_) | TERMKEY_CANON_DELBS);
  termkey_set_waittime(tk_, kEscapeDelayMs);
}

KeyDecoder::~KeyDecoder() {
  if (tk_) termkey_destroy(tk_);
}

// Takes no key itself: codes come only from next() or flush().
void KeyDecoder::push(std::string_view bytes) {
  filter_.push(bytes, &backlog_);
  feed_backlog();
}

void KeyDecoder::feed_backlog() {
  if (!tk_ || backlog_.empty()) return;
  // libtermkey may take fewer bytes than offered: if 256 of 300 fit, 44 stay in the backlog for
  // the next call.
  const std::size_t taken = termkey_push_bytes(tk_, backlog_.data(), backlog_.size());
  // Must precede the erase: the error value equals npos as a length and would empty the backlog.
  if (taken == static_cast<std::size_t>(-1)) return;
  backlog_.erase(0, taken);
}

int KeyDecoder::next() {
  if (!tk_) return kNoKey;
  for (;;) {
    TermKeyKey key{};
    const TermKeyResult res = termkey_getkey(tk_, &key);
    if (res == TERMKEY_RES_KEY) {
      waiting_ = false;
      // The key just taken has freed room in the buffer, so the backlog moves up even when this
      // key turns out to be ignored.
      feed_backlog();
      const int code = code_of(key);
      if (code != kIgnored) return code;
      continue;
    }
    if (!backlog_.empty()) {
      // The buffer may hold the start of a sequence whose rest is in the backlog, so it is topped
      // up and read again. Trying again only when bytes moved keeps the loop from spinning.
      const std::size_t before = backlog_.size();
      feed_backlog();
      if (backlog_.size() != before) continue;
    }
    // AGAIN means that the bytes held could still grow into a key; waiting() reports it, and
    // flush() relies on it below.
    waiting_ = res == TERMKEY_RES_AGAIN;
    return kNoKey;
  }
}

int KeyDecoder::flush() {
  if (!tk_) return kNoKey;
  // Bytes the filter holds have not reached libtermkey yet, so they are released first and read
  // the normal way. Only if they give no key and still leave an unfinished one does the forced
  // read follow.
  if (filter_.holding()) {
    filter_.flush(&backlog_);
    feed_backlog();
    const int code = next();
    if (code != kNoKey || !waiting_) return code;
  }
  for (;;) {
    TermKeyKey key{};
    // The forced read takes an unfinished sequence as it stands: a lone Esc comes out as kEsc,
    // 256. Ignored keys are passed over until a code or the end of the buffer.
    const TermKeyResult res = termkey_getkey_force(tk_, &key);
    if (res != TERMKEY_RES_KEY) {
      waiting_ = false;
      return kNoKey;
    }
    const int code = code_of(key);
    if (code != kIgnored) {
      waiting_ = false;
      feed_backlog();
      return code;
    }
  }
}

std::vector<int> KeyDecoder::take_all() {
  std::vector<int> codes;
  for (;;) {
    int code = next();
    // Flushes only once next() has run dry, so that complete sequences are not cut. For the bytes
    // 'a', Esc the result is 97, then 256. kRefusedCharacter and kSuspendRequest appear in the
    // list too.
    if (code == kNoKey && waiting()) code = flush();
    if (code == kNoKey) return codes;
    codes.push_back(code);
  }
}

// Uses a fresh decoder for each call, so an unfinished sequence is not carried into the next one.
std::vector<int> decode_keys(std::string_view bytes, const char* term) {
  KeyDecoder decoder(term);
  decoder.push(bytes);
  return decoder.take_all();
}

}  // namespace zentory::terminal
