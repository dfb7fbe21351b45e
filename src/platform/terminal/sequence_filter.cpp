#include "platform/terminal/sequence_filter.h"

#include <array>
#include <string_view>

namespace zentory::terminal {

namespace {

constexpr unsigned char kEscByte = 0x1B;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// More parameter bytes than `27;255;1114111` cannot be a key.
constexpr std::size_t kLongestKeyParameters = 16;
// The most numbers a key sequence carries (modifyOtherKeys: `27;mods;code~`), and the
// most digits one of them needs (a code point).
constexpr int kMostParameters = 3;
constexpr std::size_t kMostDigits = 7;

bool is_parameter(unsigned char b) {
  return b >= 0x30 && b <= 0x3F;
}
bool is_intermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x2F;
}
bool is_final(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}

// Final bytes of the CSI and SS3 keys libtermkey reads from its own table.
bool is_table_final(unsigned char b) {
  return std::string_view("ABCDEFHPQRSZ").find(static_cast<char>(b)) != std::string_view::npos;
}

// Numbers of a parameter string of digits and semicolons; -1 for one left out.
struct Parameters {
  std::array<long, kMostParameters> value{};
  int count = 0;
  bool ok = false;
};

Parameters parse_parameters(std::string_view s) {
  Parameters p;
  std::size_t digits = 0;
  long value = -1;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ';') {
      if (p.count == kMostParameters) return p;
      p.value[static_cast<std::size_t>(p.count++)] = value;
      value = -1;
      digits = 0;
    } else if (s[i] >= '0' && s[i] <= '9') {
      if (++digits > kMostDigits) return p;
      value = (value < 0 ? 0 : value * 10) + (s[i] - '0');
    } else {
      return p;  // a private marker or a colon: no key is written so
    }
  }
  p.ok = true;
  return p;
}

// Whether `CSI parameters final` is a key in a form libtermkey decodes soundly.
bool is_key_sequence(std::string_view parameters, unsigned char final) {
  const Parameters p = parse_parameters(parameters);
  if (!p.ok) return false;
  if (is_table_final(final)) return true;
  if (final == 'u') return p.value[0] >= 0;
  if (final == '~') {
    if (p.value[0] < 0) return false;
    // modifyOtherKeys: libtermkey reads the code point from the third number unasked.
    return p.value[0] != 27 || (p.count == 3 && p.value[2] >= 0);
  }
  return false;
}

// The first continuation byte a UTF-8 lead byte allows: no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool continues(unsigned char lead, std::size_t taken, unsigned char b) {
  if (taken == 0) {
    if (lead == 0xE0) return b >= 0xA0 && b <= 0xBF;
    if (lead == 0xED) return b >= 0x80 && b <= 0x9F;
    if (lead == 0xF0) return b >= 0x90 && b <= 0xBF;
    if (lead == 0xF4) return b >= 0x80 && b <= 0x8F;
  }
  return b >= 0x80 && b <= 0xBF;
}

}  // namespace

void SequenceFilter::push(std::string_view bytes, std::string* out) {
  for (const char c : bytes) take(static_cast<unsigned char>(c), out);
}

void SequenceFilter::flush(std::string* out) {
  if (state_ == State::kEsc) {
    emit("\x1b", out);
  } else if (state_ == State::kUtf8) {
    emit(kReplacement, out);
  } else if (state_ != State::kText) {
    drop();
  }
  state_ = State::kText;
}

void SequenceFilter::emit(std::string_view bytes, std::string* out) {
  if (after_esc_) {
    after_esc_ = false;  // Alt and a key: no key here
    return;
  }
  out->append(bytes);
}

void SequenceFilter::drop() {
  after_esc_ = false;
}

void SequenceFilter::start(State state) {
  state_ = state;
  sequence_.clear();
  too_long_ = false;
}

void SequenceFilter::text(unsigned char b, std::string* out) {
  switch (b) {
    case kEscByte:
      return start(State::kEsc);
    case 0x9B:  // CSI
      return start(State::kCsi);
    case 0x8F:  // SS3
      return start(State::kSs3);
    case 0x90:  // DCS
    case 0x98:  // SOS
    case 0x9D:  // OSC
    case 0x9E:  // PM
    case 0x9F:  // APC
      return start(State::kString);
    default:
      break;
  }
  if (b < 0x80) {
    const char c = static_cast<char>(b);
    return emit(std::string_view(&c, 1), out);
  }
  int length = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 3;
  }
  if (length == 0) return emit(kReplacement, out);
  start(State::kUtf8);
  left_ = length;
  lead_ = b;
  utf8_.assign(1, static_cast<char>(b));
}

void SequenceFilter::take(unsigned char b, std::string* out) {
  switch (state_) {
    case State::kText:
      return text(b, out);
    case State::kEsc:
      if (b == '[') return start(State::kCsi);
      if (b == 'O') return start(State::kSs3);
      if (b == 'P' || b == ']' || b == '^' || b == '_' || b == 'X') return start(State::kString);
      // Esc before another key is Alt with that key, which has no meaning here; the
      // key after it is read as usual and then dropped.
      after_esc_ = true;
      state_ = State::kText;
      return text(b, out);
    case State::kCsi:
      if (is_parameter(b) || is_intermediate(b)) {
        if (sequence_.size() < kLongestKeyParameters) {
          sequence_.push_back(static_cast<char>(b));
        } else {
          too_long_ = true;
        }
        return;
      }
      if (is_final(b)) return end_csi(b, out);
      // A byte that has no place in a control sequence cuts it short; it begins
      // whatever comes next.
      drop();
      state_ = State::kText;
      return text(b, out);
    case State::kSs3:
      if (is_final(b)) {
        const char key[] = {'\x1b', 'O', static_cast<char>(b)};
        state_ = State::kText;
        return emit(std::string_view(key, 3), out);
      }
      if (is_parameter(b) || is_intermediate(b)) {
        // An old form with parameters (`ESC O 5 P`): read to its end and dropped.
        state_ = State::kCsi;
        too_long_ = true;
        return;
      }
      drop();
      state_ = State::kText;
      return text(b, out);
    case State::kString:
      if (b == 0x07 || b == 0x9C || b == 0x18 || b == 0x1A) {  // BEL, ST, CAN, SUB
        drop();
        state_ = State::kText;
      } else if (b == kEscByte) {
        state_ = State::kStringEsc;
      }
      return;
    case State::kStringEsc:
      drop();
      if (b == '\\') {
        state_ = State::kText;
        return;
      }
      // An Esc that is not a string terminator ends the string and begins a sequence.
      state_ = State::kEsc;
      return take(b, out);
    case State::kMouse:
      if (--left_ == 0) state_ = State::kText;
      return;
    case State::kLinuxKey: {
      state_ = State::kText;
      static constexpr std::array<std::string_view, 5> kStandard = {"\x1bOP", "\x1bOQ", "\x1bOR",
                                                                    "\x1bOS", "\x1b[15~"};
      if (b >= 'A' && b <= 'E') return emit(kStandard[static_cast<std::size_t>(b - 'A')], out);
      drop();
      if (b >= 0x20 && b < 0x7F) return;  // the key byte of a key not known
      return text(b, out);
    }
    case State::kUtf8:
      if (!continues(lead_, utf8_.size() - 1, b)) {
        state_ = State::kText;
        emit(kReplacement, out);
        return text(b, out);
      }
      utf8_.push_back(static_cast<char>(b));
      if (--left_ == 0) {
        state_ = State::kText;
        emit(utf8_, out);
      }
      return;
  }
}

void SequenceFilter::end_csi(unsigned char final, std::string* out) {
  state_ = State::kText;
  if (too_long_) return drop();
  if (sequence_.empty() && final == 'M') {
    // A mouse report in the old encoding: three raw bytes follow.
    drop();
    state_ = State::kMouse;
    left_ = 3;
    return;
  }
  if (sequence_.empty() && final == '[') {
    state_ = State::kLinuxKey;
    return;
  }
  if (!is_key_sequence(sequence_, final)) return drop();
  std::string key = "\x1b[";
  key += sequence_;
  key.push_back(static_cast<char>(final));
  emit(key, out);
}

}  // namespace zentory::terminal
