// The real terminal backend on a pseudo-terminal: what it sends is run through a small
// terminal emulator and compared with the cells presented.
#include "platform/terminal/terminal_backend.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/terminal/cp437.h"
#include "platform/terminal/keyboard_modes.h"
#include "platform/terminal/keys.h"
#include "pty_terminal.h"
#include "vt_screen.h"

namespace zentory::terminal {
namespace {

using testing_vt::PtyTerminal;
using testing_vt::VtScreen;

constexpr std::uint8_t kLightGreyOnBlack = 0x07;
constexpr std::uint8_t kBlackOnBlack = 0x00;
constexpr std::uint8_t kLightGreyOnBlue = 0x17;
constexpr std::uint8_t kYellowOnBlue = 0x1E;
constexpr std::uint8_t kBlackOnLightGrey = 0x70;

// The locale the backend meets while it is made (it follows the one it starts in).
class LocaleOfTheTest {
 public:
  explicit LocaleOfTheTest(const char* locale) {
    if (const char* was = std::getenv("LC_ALL")) was_ = was;
    setenv("LC_ALL", locale, 1);
  }
  ~LocaleOfTheTest() {
    if (was_)
      setenv("LC_ALL", was_->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }

 private:
  std::optional<std::string> was_;
};

class BackendOnPty {
 public:
  explicit BackendOnPty(const char* term, bool signals = false,
                        int escape_delay_ms = kEscapeDelayMs, const char* locale = "C.UTF-8",
                        TerminalIdentity identity = {}) {
    const LocaleOfTheTest in_locale(locale);
    TerminalOptions options;
    options.escape_delay_ms = escape_delay_ms;
    options.input_fd = pty.slave();
    options.output_fd = pty.slave();
    options.term = term;
    options.handle_signals = signals;
    options.identity = identity;
    backend = make_terminal_backend(options);
    const std::string start = pty.take_output();
    sent += start;
    vt.feed(start);
  }
  // Presents `s` and returns the bytes it took.
  std::size_t present(const CellScreen& s) {
    backend->present(s);
    const std::string out = pty.take_output();
    sent += out;
    vt.feed(out);
    return out.size();
  }
  // Where the emulated terminal differs from `s` (glyphs only), as "row,col" items.
  std::string glyph_differences(const CellScreen& s) const {
    std::string diff;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols; ++c) {
        const Cell cell = s.at(r, c);
        // Black on black (blinking or not) cannot be seen, so it is sent as blanks.
        const bool hidden = (cell.attr & 0x7F) == kBlackOnBlack;
        const char32_t want = hidden ? U' ' : cp437_to_unicode(cell.ch);
        if (vt.at(r, c).ch != want) diff += std::to_string(r) + "," + std::to_string(c) + " ";
      }
    }
    return diff;
  }

  PtyTerminal pty;
  std::unique_ptr<Backend> backend;
  std::string sent;  // every byte the backend wrote
  VtScreen vt{kRows, kCols};
};

// Every byte in every position class, over a spread of attributes.
CellScreen all_bytes_screen(int shift) {
  CellScreen s;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const int i = (r - 1) * kCols + (c - 1) + shift;
      s.set(r, c,
            Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i / 7) % 256)});
    }
  }
  return s;
}

class RenderOn : public testing::TestWithParam<const char*> {};

TEST_P(RenderOn, EveryByteShowsItsGlyphAndNoRawControlReachesTheTerminal) {
  BackendOnPty t(GetParam());
  ASSERT_TRUE(t.backend);
  for (int shift : {0, 37, 200}) {
    const CellScreen s = all_bytes_screen(shift);
    t.present(s);
    EXPECT_EQ(t.glyph_differences(s), "") << "shift " << shift;
  }
  EXPECT_EQ(t.vt.errors(), std::vector<std::string>{});
}

TEST_P(RenderOn, ChangedCellsAloneGoOutAndTheScreenStaysRight) {
  BackendOnPty t(GetParam());
  ASSERT_TRUE(t.backend);
  CellScreen s = all_bytes_screen(0);
  const std::size_t full = t.present(s);
  s.put_text(12, 30, "1234", kYellowOnBlue);
  const std::size_t field = t.present(s);
  EXPECT_LT(field, 64u);
  EXPECT_LT(field * 20, full);
  EXPECT_EQ(t.present(s), 0u);  // nothing changed, nothing sent
  EXPECT_EQ(t.glyph_differences(s), "");
  EXPECT_EQ(t.vt.errors(), std::vector<std::string>{});
}

TEST_P(RenderOn, AScrolledListAreaEndsUpRight) {
  BackendOnPty t(GetParam());
  ASSERT_TRUE(t.backend);
  CellScreen s;
  s.fill(1, 1, kRows, kCols, Cell{' ', kLightGreyOnBlue});
  for (int r = 5; r <= 19; ++r) {
    s.set(r, 2, Cell{0xBA, kLightGreyOnBlue});
    s.put_text(r, 3, "Entry " + std::to_string(r) + std::string(60, static_cast<char>('A' + r)),
               kBlackOnLightGrey);
    s.set(r, 79, Cell{0xBA, kLightGreyOnBlue});
  }
  t.present(s);
  for (int r = 5; r <= 16; ++r) {
    for (int c = 3; c <= 78; ++c) s.set(r, c, s.at(r + 3, c));
  }
  s.fill(17, 3, 3, 76, Cell{' ', kBlackOnLightGrey});
  t.present(s);
  EXPECT_EQ(t.glyph_differences(s), "");
  EXPECT_EQ(t.vt.errors(), std::vector<std::string>{});
}

std::string term_test_name(const testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, RenderOn,
                         testing::Values("xterm-256color", "xterm", "screen-256color",
                                         "tmux-256color", "linux", "vt100"),
                         term_test_name);

// A locale that is not UTF-8 gets no UTF-8: frames in the terminal's line-drawing set,
// no byte above 0x7F the locale cannot show (in an 8-bit terminal some of UTF-8's
// continuation bytes are C1 controls that wreck the screen).
class RenderInTheCLocaleOn : public testing::TestWithParam<const char*> {};

TEST_P(RenderInTheCLocaleOn, FramesAreLineDrawingAndNothingAboveAsciiGoesOut) {
  BackendOnPty t(GetParam(), false, kEscapeDelayMs, "C");
  ASSERT_TRUE(t.backend);
  for (int shift : {0, 37}) {
    const CellScreen s = all_bytes_screen(shift);
    t.present(s);
    const auto high = std::find_if(t.sent.begin(), t.sent.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    ASSERT_EQ(high, t.sent.end()) << "byte " << static_cast<int>(static_cast<unsigned char>(*high));
    // Single and double lines alike become the terminal's lines, in the frame's shape.
    const std::u32string kLineOf = U"│┤┤┤┐┐┤│┐┘┘┘┐└┴┬├─┼├├└┌┴┬├─┼┴┴┬┬└└┌┌┼┼┘┌";
    std::string wrong;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols; ++c) {
        const Cell cell = s.at(r, c);
        if ((cell.attr & 0x7F) == kBlackOnBlack) continue;
        const auto& shown = t.vt.at(r, c);
        char32_t want = 0;
        if (cell.ch >= 0x20 && cell.ch < 0x7F) want = cell.ch;
        if (cell.ch >= 0xB3 && cell.ch <= 0xDA) want = kLineOf[cell.ch - 0xB3];
        if (cell.ch == 0x82) want = U'?';  // é: the C locale has no way to show it
        // A full block the terminal cannot draw is a blank in reverse video (a terminal
        // without colours shows a background as reverse video already: a plain blank).
        const bool reversed_cell = std::string(GetParam()) == "vt100" && (cell.attr & 0x70) != 0;
        const bool block_drawn =
            shown.ch == U'█' || (shown.ch == U' ' && shown.reverse != reversed_cell);
        if (cell.ch == 0xDB && !block_drawn) {
          wrong += "full block at " + std::to_string(r) + "," + std::to_string(c) + " ";
        }
        if (want != 0 && shown.ch != want) {
          wrong +=
              std::to_string(cell.ch) + " at " + std::to_string(r) + "," + std::to_string(c) + " ";
        }
      }
    }
    EXPECT_EQ(wrong, "") << "shift " << shift;
  }
  EXPECT_EQ(t.vt.errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, RenderInTheCLocaleOn,
                         testing::Values("xterm-256color", "xterm", "tmux-256color", "linux",
                                         "vt100"),
                         term_test_name);

// Terminal types that can hide the cursor (a vt100 cannot).
class CursorOn : public testing::TestWithParam<const char*> {};

TEST_P(CursorOn, TheCursorIsShownWhereAskedAndHidden) {
  BackendOnPty t(GetParam());
  ASSERT_TRUE(t.backend);
  CellScreen s;
  s.cursor = Cursor{7, 33, true};
  t.present(s);
  EXPECT_TRUE(t.vt.cursor_visible());
  EXPECT_EQ(t.vt.cursor_row(), 7);
  EXPECT_EQ(t.vt.cursor_col(), 33);
  s.cursor.visible = false;
  t.present(s);
  EXPECT_FALSE(t.vt.cursor_visible());
}

// The typing mode shows in the cursor's shape where terminfo says the terminal can set
// it; the terminal's own shape comes back at the end. Elsewhere nothing is sent for it.
TEST(CursorShape, ABarForInsertABlockForOverwriteAndTheTerminalsOwnAtTheEnd) {
  for (const char* term : {"xterm-256color", "tmux-256color", "linux", "screen-256color"}) {
    SCOPED_TRACE(term);
    const bool can = std::string(term) == "xterm-256color" || std::string(term) == "tmux-256color";
    BackendOnPty t(term);
    ASSERT_TRUE(t.backend);
    CellScreen s;
    s.cursor = Cursor{5, 10, true, CursorShape::kInsert};
    t.present(s);
    EXPECT_EQ(t.vt.cursor_shape(), can ? 5 : -1);
    s.cursor.shape = CursorShape::kOverwrite;
    t.present(s);
    EXPECT_EQ(t.vt.cursor_shape(), can ? 1 : -1);
    s.cursor = Cursor{1, 1, true};  // a menu's cursor: the terminal's own
    t.present(s);
    EXPECT_EQ(t.vt.cursor_shape(), can ? 0 : -1);
    s.cursor = Cursor{5, 10, true, CursorShape::kInsert};
    t.present(s);
    t.backend.reset();
    t.vt.feed(t.pty.take_output());
    EXPECT_EQ(t.vt.cursor_shape(), can ? 0 : -1);
    EXPECT_EQ(t.vt.errors(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, CursorOn,
                         testing::Values("xterm-256color", "xterm", "screen-256color", "linux"),
                         term_test_name);

// Attribute -> what the terminal shows, with the 256-colour palette and with 8 colours.
struct ColourCase {
  std::uint8_t attr;
  int fg256, fg8;
  bool bold8;
  int bg256, bg8;
  bool blink;
};

TEST(TerminalColours, PcAttributesBecomeTerminalColours) {
  const ColourCase cases[] = {
      {0x07, 248, 7, false, 16, 0, false},   // light grey on black
      {0x17, 248, 7, false, 19, 4, false},   // light grey on blue
      {0x1E, 227, 3, true, 19, 4, false},    // yellow (bright brown) on blue
      {0x1F, 231, 7, true, 19, 4, false},    // white on blue
      {0x1B, 87, 6, true, 19, 4, false},     // light cyan on blue
      {0x13, 37, 6, false, 19, 4, false},    // cyan on blue
      {0x70, 16, 0, false, 248, 7, false},   // black on light grey
      {0x60, 16, 0, false, 130, 3, false},   // black on brown: brown, not dark yellow
      {0x6E, 227, 3, true, 130, 3, false},   // yellow on brown
      {0x4E, 227, 3, true, 124, 1, false},   // yellow on red
      {0x74, 124, 1, false, 248, 7, false},  // red on light grey
      {0x71, 19, 4, false, 248, 7, false},   // blue on light grey
      {0x3E, 227, 3, true, 37, 6, false},    // yellow on cyan
      {0x9E, 227, 3, true, 19, 4, true},     // blinking yellow on blue
      {0x08, 240, 7, false, 16, 0, false},   // dark grey on black (8 colours: light grey)
  };
  for (const char* term : {"xterm-256color", "xterm"}) {
    const bool palette = std::string(term) == "xterm-256color";
    BackendOnPty t(term);
    ASSERT_TRUE(t.backend);
    CellScreen s;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      s.set(1, static_cast<int>(i) + 1, Cell{'W', cases[i].attr});
    }
    t.present(s);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const ColourCase& c = cases[i];
      const auto& cell = t.vt.at(1, static_cast<int>(i) + 1);
      SCOPED_TRACE(std::string(term) + " attr " + std::to_string(c.attr));
      EXPECT_EQ(cell.fg, palette ? c.fg256 : c.fg8);
      EXPECT_EQ(cell.bold, palette ? false : c.bold8);
      EXPECT_EQ(cell.bg, palette ? c.bg256 : c.bg8);
      EXPECT_EQ(cell.blink, c.blink);
    }
  }
}

TEST(TerminalColours, BlackOnBlackShowsNothingOnEitherTerminal) {
  for (const char* term : {"xterm-256color", "xterm", "vt100"}) {
    BackendOnPty t(term);
    CellScreen s;
    s.put_text(3, 3, "HIDDEN", kBlackOnBlack);
    t.present(s);
    for (int c = 3; c < 9; ++c) EXPECT_EQ(t.vt.at(3, c).ch, U' ') << term;
  }
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

TEST(TerminalSettings, TheShellsSettingsComeBackWhenTheBackendGoes) {
  PtyTerminal pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  {
    TerminalOptions options;
    options.input_fd = options.output_fd = pty.slave();
    options.term = "xterm-256color";
    options.handle_signals = false;
    auto backend = make_terminal_backend(options);
    ASSERT_TRUE(backend);
    termios during{};
    tcgetattr(pty.slave(), &during);
    EXPECT_FALSE(same_modes(before, during));  // raw while it runs
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  }
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_TRUE(same_modes(before, after));
  const std::string out = pty.take_output();
  const std::size_t keys_off = out.find("\x1b[>4;0m");
  const std::size_t screen_left = out.find("\x1b[?1049l");
  ASSERT_NE(keys_off, std::string::npos);
  ASSERT_NE(screen_left, std::string::npos);
  // kitty keeps keyboard flags per screen: they go off while still on the alternate one.
  EXPECT_LT(keys_off, screen_left);
}

TEST(TerminalSettings, ATerminalThatCannotShowAScreenIsRefusedAndLeftAsItWas) {
  for (const char* term : {"dumb", "no-such-terminal-type"}) {
    PtyTerminal pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    TerminalOptions options;
    options.input_fd = options.output_fd = pty.slave();
    options.term = term;
    options.handle_signals = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(make_terminal_backend(options), nullptr) << term;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("set TERM"), std::string::npos);
    termios after{};
    tcgetattr(pty.slave(), &after);
    EXPECT_TRUE(same_modes(before, after)) << term;
  }
}

// Each terminal is asked for the keyboard modes it takes, and only those: kitty logs a
// parse error for modifyOtherKeys, xterm at level 1 sends Ctrl-Esc as a bare Esc.
TEST(TerminalSettings, EachTerminalIsAskedForTheKeyboardModesItTakes) {
  struct Case {
    const char* name;
    const char* term;
    TerminalIdentity identity;
    std::string_view request, reset;  // empty: nothing asked
  };
  const std::string_view kBoth = "\x1b[>4;1m\x1b[>1u", kBothOff = "\x1b[>4;0m\x1b[<u";
  const std::string_view kLevel2 = "\x1b[>4;2m", kLevel2Off = "\x1b[>4;0m";
  const std::string_view kKitty = "\x1b[>1u", kKittyOff = "\x1b[<u";
  const Case cases[] = {
      {"xterm", "xterm-256color", {.xterm = true}, kLevel2, kLevel2Off},
      {"xterm over a remote login", "xterm", {}, kLevel2, kLevel2Off},
      {"kitty", "xterm-kitty", {.kitty = true}, kKitty, kKittyOff},
      {"kitty with an xterm type", "xterm-256color", {.kitty = true}, kKitty, kKittyOff},
      {"xterm opened from kitty", "xterm", {.xterm = true, .kitty = true}, kLevel2, kLevel2Off},
      {"kitty opened from xterm", "xterm-kitty", {.xterm = true, .kitty = true}, kKitty, kKittyOff},
      {"VTE", "xterm-256color", {.other = true}, kBoth, kBothOff},
      {"tmux in xterm", "tmux-256color", {.xterm = true, .tmux = true}, kBoth, kBothOff},
      {"tmux in kitty", "xterm-256color", {.kitty = true, .tmux = true}, kBoth, kBothOff},
      {"the console", "linux", {}, "", ""},
      {"screen", "screen-256color", {.xterm = true}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyboardModes modes = keyboard_modes(c.term, c.identity);
    EXPECT_EQ(modes.request, c.request);
    EXPECT_EQ(modes.reset, c.reset);
  }
  // What the backend sends on a terminal: the request after entering the alternate
  // screen, no other keyboard request, and the reset at the end.
  for (const Case& c : cases) {
    if (std::string_view(c.term) == "xterm-kitty") continue;  // no terminfo entry here
    SCOPED_TRACE(c.name);
    BackendOnPty t(c.term, false, kEscapeDelayMs, "C.UTF-8", c.identity);
    ASSERT_TRUE(t.backend);
    const std::string start = t.sent;
    const auto count = [](const std::string& in, std::string_view what) {
      std::size_t n = 0;
      for (std::size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count(start, "\x1b[>4;"), count(std::string(c.request), "\x1b[>4;"));
    EXPECT_EQ(count(start, "\x1b[>1u"), count(std::string(c.request), "\x1b[>1u"));
    if (!c.request.empty()) {
      EXPECT_NE(start.find(c.request), std::string::npos);
    }
    t.backend.reset();
    const std::string end = t.pty.take_output();
    if (!c.reset.empty()) {
      EXPECT_NE(end.find(c.reset), std::string::npos);
    }
    EXPECT_EQ(end.find("\x1b[>4;") != std::string::npos, !c.reset.empty() && c.reset != kKittyOff);
  }
}

class KeysOnPty : public testing::Test {
 protected:
  BackendOnPty t{"xterm-256color"};
};

TEST_F(KeysOnPty, AnIdleWaitTimesOutWithNoKey) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(t.backend->peek_key(5), kNoKey);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST_F(KeysOnPty, PeekLeavesTheKeyForRead) {
  t.pty.type("\x1b[13;5u");
  EXPECT_EQ(t.backend->peek_key(100), kCtrlEnter);
  EXPECT_EQ(t.backend->peek_key(0), kCtrlEnter);
  EXPECT_EQ(t.backend->read_key(), kCtrlEnter);
  EXPECT_EQ(t.backend->peek_key(0), kNoKey);
}

// Looks that return at once come thousands a second while a listing prints; the ones
// in the same millisecond as an empty look are skipped, but never a key for longer.
TEST_F(KeysOnPty, AKeyTypedBetweenLooksThatReturnAtOnceIsSeenByTheNextOnes) {
  for (int round = 0; round < 20; ++round) {
    EXPECT_EQ(t.backend->peek_key(0), kNoKey);
    t.pty.type("a");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int key = kNoKey;
    while (key == kNoKey && std::chrono::steady_clock::now() < give_up) {
      key = t.backend->peek_key(0);
    }
    ASSERT_EQ(key, 'a') << "round " << round;
    EXPECT_EQ(t.backend->read_key(), 'a');
  }
}

TEST_F(KeysOnPty, ALoneEscIsEscAfterTheDelay) {
  t.pty.type("\x1b");
  EXPECT_EQ(t.backend->peek_key(100), kEsc);
  EXPECT_EQ(t.backend->read_key(), kEsc);
}

// The rest of the sequence comes in a write of its own while the Esc waits. The wait is
// made long, so that it lands inside it however late the writing thread runs.
TEST(KeysOnPtyWithALongEscapeDelay, EscFollowedByTheRestOfASequenceIsThatSequence) {
  BackendOnPty t("xterm-256color", false, 60'000);
  ASSERT_TRUE(t.backend);
  t.pty.type("\x1b");
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    t.pty.type("[27;5u");
  });
  EXPECT_EQ(t.backend->read_key(), kCtrlEsc);
  late.join();
}

// A lone Esc typed last is still in its delay when the keys before it have been read;
// a look at the keys waits it out instead of reporting none.
TEST_F(KeysOnPty, ALoneEscTypedAheadCountsAsAWaitingKey) {
  t.pty.type("a\x1b");
  EXPECT_EQ(t.backend->peek_key(100), 'a');
  EXPECT_EQ(t.backend->read_key(), 'a');
  EXPECT_EQ(t.backend->peek_key(0), kEsc);
  EXPECT_EQ(t.backend->read_key(), kEsc);
  EXPECT_EQ(t.backend->peek_key(0), kNoKey);
}

TEST_F(KeysOnPty, ASequenceNobodyKnowsIsDroppedAndTheKeyAfterItComes) {
  t.pty.take_output();
  t.pty.type(
      "\x1b[(F\x9b(F\x1b]0;x\x07"
      "a");
  EXPECT_EQ(t.backend->read_key(), 'a');
  EXPECT_EQ(t.pty.take_output(), "");  // neither beeped nor echoed
}

TEST_F(KeysOnPty, ARefusedCharacterBeepsAndGivesNoKey) {
  t.pty.take_output();
  t.pty.type(
      "\xe2\x82\xac"
      "a");
  EXPECT_EQ(t.backend->read_key(), 'a');
  EXPECT_NE(t.pty.take_output().find('\a'), std::string::npos);
}

TEST_F(KeysOnPty, TypedUtf8ArrivesAsCodePage437) {
  t.pty.type("\xc3\xa9\xe2\x95\x90");
  EXPECT_EQ(t.backend->read_key(), 0x82);
  EXPECT_EQ(t.backend->read_key(), 0xCD);
}

TEST_F(KeysOnPty, CtrlCIsCtrlBreak) {
  t.pty.type("\x03");
  EXPECT_EQ(t.backend->read_key(), kCtrlBreak);
}

TEST(KeysWithSignals, TheSignalDispositionsComeBackAsTheyWere) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before_term {
  }, before_winch{};
  sigaction(SIGTERM, &ignore, &before_term);
  sigaction(SIGWINCH, nullptr, &before_winch);
  {
    BackendOnPty t("xterm-256color", true);
    ASSERT_TRUE(t.backend);
    struct sigaction during {};
    sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, SIG_IGN);
  }
  struct sigaction after_term {
  }, after_winch{};
  sigaction(SIGTERM, &before_term, &after_term);
  sigaction(SIGWINCH, nullptr, &after_winch);
  EXPECT_EQ(after_term.sa_handler, SIG_IGN);
  EXPECT_EQ(after_winch.sa_handler, before_winch.sa_handler);  // not one of ncurses' own
}

// A signal the program does not act on still ends it with the terminal given back: the
// shell's screen, its line settings, keyboard modes and cursor shape, as at a normal end.
class EndingSignal : public testing::TestWithParam<int> {};

TEST_P(EndingSignal, EndsTheProgramWithTheTerminalGivenBack) {
  const int sig = GetParam();
  PtyTerminal pty;
  termios shell{};
  ASSERT_EQ(tcgetattr(pty.slave(), &shell), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    TerminalOptions options;
    options.input_fd = options.output_fd = pty.slave();
    options.term = "xterm-256color";
    options.identity = TerminalIdentity{.xterm = true};
    std::unique_ptr<Backend> backend = make_terminal_backend(options);
    if (!backend) _exit(2);
    CellScreen s;
    s.cursor = Cursor{5, 10, true, CursorShape::kInsert};
    backend->present(s);
    std::raise(sig);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), sig);
  const std::string sent = pty.take_output();
  const std::size_t entered = sent.find("\x1b[?1049h");
  ASSERT_NE(entered, std::string::npos);
  const std::string end = sent.substr(entered);
  EXPECT_NE(end.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(end.find("\x1b[>4;0m"), std::string::npos);
  VtScreen vt{kRows, kCols};
  vt.feed(sent);
  EXPECT_EQ(vt.cursor_shape(), 0);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, shell.c_lflag);
  EXPECT_EQ(after.c_iflag, shell.c_iflag);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGQUIT, SIGUSR1, SIGXCPU),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Closing a terminal often brings a second SIGHUP while the first is being acted on
// (the shell passes its own on, then the kernel sends one when the shell exits): it must
// not end the process before the termination hook (closing the files) has run to its end.
void hook_that_gets_another_hangup() {
  std::raise(SIGHUP);
  constexpr std::string_view kDone = "the hook ran to its end\n";
  [[maybe_unused]] ssize_t n = write(2, kDone.data(), kDone.size());
}

TEST(KeysWithSignalsDeathTest, MoreHangupsWaitForTheTerminationHookToFinish) {
  EXPECT_EXIT(
      {
        BackendOnPty t("xterm-256color", true);
        set_termination_hook(hook_that_gets_another_hangup);
        std::raise(SIGHUP);
        std::raise(SIGHUP);
        t.backend->read_key();
      },
      testing::KilledBySignal(SIGHUP), "the hook ran to its end");
}

TEST(KeysWithSignals, SigintIsCtrlBreak) {
  BackendOnPty t("xterm-256color", true);
  ASSERT_TRUE(t.backend);
  std::raise(SIGINT);
  EXPECT_EQ(t.backend->peek_key(0), kCtrlBreak);
  EXPECT_EQ(t.backend->read_key(), kCtrlBreak);
}

TEST(KeysWithSignals, ATooSmallTerminalShowsANoticeUntilItGrowsAgain) {
  BackendOnPty t("xterm-256color", true);
  ASSERT_TRUE(t.backend);
  CellScreen s;
  s.put_text(1, 1, "MAIN MENU", kLightGreyOnBlack);
  t.present(s);
  t.pty.resize(20, 70);
  std::raise(SIGWINCH);
  t.backend->peek_key(0);
  VtScreen small(20, 70);
  small.feed(t.pty.take_output());
  std::string shown;
  for (int r = 1; r <= 20; ++r) {
    for (int c = 1; c <= 70; ++c) shown += static_cast<char>(small.at(r, c).ch);
  }
  EXPECT_NE(shown.find("smaller than 80 x 25"), std::string::npos);
  EXPECT_NE(shown.find("This terminal is 70 x 20"), std::string::npos);
  EXPECT_EQ(shown.find("MAIN MENU"), std::string::npos);

  t.pty.resize(24, 80);  // a default xterm
  std::raise(SIGWINCH);
  t.backend->peek_key(0);
  VtScreen one_short(24, 80);
  one_short.feed(t.pty.take_output());
  std::string told;
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) told += static_cast<char>(one_short.at(r, c).ch);
  }
  EXPECT_NE(told.find("This terminal is 80 x 24"), std::string::npos);

  // The screen the keys would act on cannot be seen: a key typed now beeps and is not
  // taken (not even later), so nothing is saved or deleted blind. Ctrl-Break neither.
  t.pty.type("\x17");  // Ctrl-W, Ctrl-Enter's fallback: a form would save
  std::raise(SIGINT);
  EXPECT_EQ(t.backend->peek_key(10), kNoKey);
  EXPECT_NE(t.pty.take_output().find('\a'), std::string::npos);

  t.pty.resize(30, 100);
  std::raise(SIGWINCH);
  t.backend->peek_key(0);
  t.pty.type("a");
  EXPECT_EQ(t.backend->read_key(), 'a');
  VtScreen large(30, 100);
  large.feed(t.pty.take_output());
  std::string top;
  for (int c = 1; c <= 9; ++c) top += static_cast<char>(large.at(1, c).ch);
  EXPECT_EQ(top, "MAIN MENU");
}

}  // namespace
}  // namespace zentory::terminal
