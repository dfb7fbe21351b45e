/*
 * Checks what the key decoder makes of terminal bytes, in two ways. Tables of named cases go
 * through one parameterised test, which decodes a whole byte string in one call and compares the
 * full list of codes, so an extra code fails just as a missing one does. The tests at the end
 * mostly hold a decoder of their own and push bytes in pieces, to see what it keeps back between
 * pushes and what makes it let go. An empty list of expected codes means the bytes must vanish
 * without trace, unlike kRefusedCharacter, which is itself a code that comes out.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include "platform/terminal/keys.h"

namespace zentory::terminal {
namespace {

// One row of a table. The name becomes part of the test's name, so within a suite it must be
// unique and made of letters, digits and underscores. The bytes are a view of a string literal,
// which lives as long as the program, so the copies gtest keeps stay valid; a view made this way
// ends at the first zero byte, so no row can hold one.
struct DecodeCase {
  const char* name;
  std::string_view bytes;
  std::vector<int> codes;
};

class Decode : public testing::TestWithParam<DecodeCase> {};

// The end of the bytes counts as the end of the input: the lone_esc row expects kEsc although
// nothing follows that could settle whether a sequence was starting.
TEST_P(Decode, GivesTheKeyCodes) {
  EXPECT_EQ(decode_keys(GetParam().bytes), GetParam().codes);
}

// Without this, gtest would number the cases and a failure would not say which row it came from.
std::string name_of(const testing::TestParamInfo<DecodeCase>& info) {
  return info.param.name;
}

// The same keys in the two forms a terminal may use: CSI code ; modifier u, and CSI 27 ; modifier
// ; code ~. The modifier is 1 plus a sum of bits, Shift 1, Alt 2 and Ctrl 4, so 2 is Shift and 5
// is Ctrl. In the second form the leading 27 only marks the form: in 27;5;27 the last number is
// the Esc key. Ctrl-C (99 is 'c') must come out as kCtrlBreak and not as a control letter.
INSTANTIATE_TEST_SUITE_P(
    ModifiedKeysInBothEncodings, Decode,
    testing::Values(DecodeCase{"ctrl_enter_kitty", "\x1b[13;5u", {kCtrlEnter}},
                    DecodeCase{"ctrl_enter_other_keys", "\x1b[27;5;13~", {kCtrlEnter}},
                    DecodeCase{"ctrl_esc_kitty", "\x1b[27;5u", {kCtrlEsc}},
                    DecodeCase{"ctrl_esc_other_keys", "\x1b[27;5;27~", {kCtrlEsc}},
                    DecodeCase{"shift_enter_kitty", "\x1b[13;2u", {kShiftEnter}},
                    DecodeCase{"shift_enter_other_keys", "\x1b[27;2;13~", {kShiftEnter}},
                    DecodeCase{"shift_esc", "\x1b[27;2u", {kShiftEsc}},
                    DecodeCase{"esc_kitty", "\x1b[27u", {kEsc}},
                    DecodeCase{"ctrl_backspace_kitty", "\x1b[127;5u", {kCtrlBackspace}},
                    DecodeCase{"ctrl_c_kitty", "\x1b[99;5u", {kCtrlBreak}},
                    DecodeCase{"ctrl_c_other_keys", "\x1b[27;5;99~", {kCtrlBreak}},
                    DecodeCase{"shift_tab_other_keys", "\x1b[27;2;9~", {kShiftTab}},
                    DecodeCase{"kitty_letter", "\x1b[97u", {'a'}}),
    name_of);

// What xterm sends at modifyOtherKeys level 2, which it is asked for: every modified
// key in the CSI 27 form.
INSTANTIATE_TEST_SUITE_P(
    OtherKeysLevel2, Decode,
    testing::Values(DecodeCase{"ctrl_letter", "\x1b[27;5;97~", {ctrl_letter('A')}},
                    DecodeCase{"ctrl_shift_letter", "\x1b[27;6;65~", {}},
                    DecodeCase{"ctrl_w_is_ctrl_enter", "\x1b[27;5;119~", {kCtrlEnter}},
                    DecodeCase{"ctrl_q_is_ctrl_esc", "\x1b[27;5;113~", {kCtrlEsc}},
                    DecodeCase{"alt_letter_is_no_key", "\x1b[27;3;97~x", {'x'}},
                    DecodeCase{"shift_letter", "\x1b[27;2;65~", {'A'}},
                    DecodeCase{"shift_punctuation", "\x1b[27;2;33~", {'!'}},
                    DecodeCase{"ctrl_backspace_del", "\x1b[27;5;127~", {kCtrlBackspace}},
                    DecodeCase{"ctrl_backspace_bs", "\x1b[27;5;8~", {kCtrlBackspace}},
                    DecodeCase{"ctrl_tab_is_no_key", "\x1b[27;5;9~", {}},
                    DecodeCase{"plain_enter_and_backspace", "\r\x7f", {kEnter, kBackspace}},
                    DecodeCase{"shift_esc_other_keys", "\x1b[27;2;27~", {kShiftEsc}}),
    name_of);

// Caps Lock adds 64 to the modifier and Num Lock 128, so Ctrl-Enter arrives as 69 (1 + 4 + 64) or
// 133 (1 + 4 + 128), and with both locks Ctrl is 197. The decoder has to drop these bits before it
// compares modifiers, or keys would stop working while a lock is on. A modifier of 129 is a plain
// key with Num Lock.
INSTANTIATE_TEST_SUITE_P(
    LockBitsAreIgnored, Decode,
    testing::Values(DecodeCase{"caps_lock_kitty", "\x1b[13;69u", {kCtrlEnter}},
                    DecodeCase{"num_lock_kitty", "\x1b[13;133u", {kCtrlEnter}},
                    DecodeCase{"both_locks", "\x1b[27;197u", {kCtrlEsc}},
                    DecodeCase{"caps_lock_other_keys", "\x1b[27;69;13~", {kCtrlEnter}},
                    DecodeCase{"caps_lock_ctrl_home", "\x1b[1;69H", {kCtrlHome}},
                    DecodeCase{"num_lock_plain_key", "\x1b[97;129u", {'a'}}),
    name_of);

// The keypad has codes of its own in the kitty form, the digits running from 57399 for 0 to 57408
// for 9. They must become the same codes as the main keys, with modifiers still counted: 57414 is
// Enter and 57414;5 is Ctrl-Enter. Keys the program has no code for give nothing, not a refused
// character. The last two rows are the older SS3 form, in which the letters from p onwards are the
// digits, so q is 1.
INSTANTIATE_TEST_SUITE_P(
    KittyKeypad, Decode,
    testing::Values(
        DecodeCase{"kp_0", "\x1b[57399u", {'0'}}, DecodeCase{"kp_9", "\x1b[57408u", {'9'}},
        DecodeCase{"kp_decimal", "\x1b[57409u", {'.'}}, DecodeCase{"kp_add", "\x1b[57413u", {'+'}},
        DecodeCase{"kp_enter", "\x1b[57414u", {kEnter}},
        DecodeCase{"kp_ctrl_enter", "\x1b[57414;5u", {kCtrlEnter}},
        DecodeCase{"kp_left", "\x1b[57417u", {kLeft}},
        DecodeCase{"kp_down", "\x1b[57420u", {kDown}},
        DecodeCase{"kp_ctrl_page_up", "\x1b[57421;5u", {kCtrlPgUp}},
        DecodeCase{"kp_end", "\x1b[57424u", {kEnd}}, DecodeCase{"kp_insert", "\x1b[57425u", {kIns}},
        DecodeCase{"kp_delete_num_lock", "\x1b[57426;129u", {kDel}},
        DecodeCase{"kp_begin_is_no_key", "\x1b[57427u", {}},
        DecodeCase{"caps_lock_key_is_no_key", "\x1b[57358u", {}},
        DecodeCase{"ss3_keypad_enter", "\x1bOM", {kEnter}},
        DecodeCase{"ss3_keypad_digit", "\x1bOq", {'1'}}),
    name_of);

// Single control bytes, for terminals that send no modified-key sequences. A control byte is the
// letter's place in the alphabet: 0x17 is W, the 23rd. Line feed means Ctrl-Enter while carriage
// return is Enter, so a terminal line that turned one into the other on input would make the two
// keys alike. In the same way 0x08 is Ctrl-Backspace but 0x7f is Backspace. Ctrl-Z gives a code of
// the decoder's own, which is not one of the program's keys.
INSTANTIATE_TEST_SUITE_P(Fallbacks, Decode,
                         testing::Values(DecodeCase{"ctrl_w", "\x17", {kCtrlEnter}},
                                         DecodeCase{"ctrl_j_line_feed", "\n", {kCtrlEnter}},
                                         DecodeCase{"ctrl_q", "\x11", {kCtrlEsc}},
                                         DecodeCase{"ctrl_u", "\x15", {kCtrlPgUp}},
                                         DecodeCase{"ctrl_d", "\x04", {kCtrlPgDn}},
                                         DecodeCase{"ctrl_h", "\x08", {kCtrlBackspace}},
                                         DecodeCase{"ctrl_c", "\x03", {kCtrlBreak}},
                                         DecodeCase{"ctrl_z", "\x1a", {kSuspendRequest}},
                                         DecodeCase{
                                             "other_ctrl_letter", "\x06", {ctrl_letter('F')}}),
                         name_of);

// Many keys have more than one form, and the final byte decides what a number means: 13 before ~
// is F3, before u it is Enter. The tilde numbers of the function keys have gaps, so they cannot be
// computed by a plain offset. Where a modifier has no code for a key, as with Ctrl-Up, Ctrl-F1 or
// Alt and a letter, nothing comes out; falling back to the unmodified key would make the program
// act on something that was not pressed.
INSTANTIATE_TEST_SUITE_P(
    PlainKeys, Decode,
    testing::Values(DecodeCase{"enter", "\r", {kEnter}}, DecodeCase{"tab", "\t", {kTab}},
                    DecodeCase{"shift_tab", "\x1b[Z", {kShiftTab}},
                    DecodeCase{"backspace_del", "\x7f", {kBackspace}},
                    DecodeCase{"lone_esc", "\x1b", {kEsc}},
                    DecodeCase{"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
                    DecodeCase{"app_arrows", "\x1bOA\x1bOD", {kUp, kLeft}},
                    DecodeCase{"ctrl_left_right", "\x1b[1;5D\x1b[1;5C", {kCtrlLeft, kCtrlRight}},
                    DecodeCase{"home_end", "\x1b[H\x1b[F", {kHome, kEnd}},
                    DecodeCase{"home_end_tilde", "\x1b[1~\x1b[4~", {kHome, kEnd}},
                    DecodeCase{"ctrl_home_end", "\x1b[1;5H\x1b[1;5F", {kCtrlHome, kCtrlEnd}},
                    DecodeCase{"pages", "\x1b[5~\x1b[6~", {kPgUp, kPgDn}},
                    DecodeCase{"ctrl_pages", "\x1b[5;5~\x1b[6;5~", {kCtrlPgUp, kCtrlPgDn}},
                    DecodeCase{"ins_del", "\x1b[2~\x1b[3~", {kIns, kDel}},
                    DecodeCase{"f1_ss3", "\x1bOP", {kF1}},
                    DecodeCase{"f3_tilde", "\x1b[13~", {function_key(3)}},
                    DecodeCase{"f9_f10", "\x1b[20~\x1b[21~", {kF9, kF10}},
                    DecodeCase{"shift_f1", "\x1b[1;2P", {kShiftF1}},
                    DecodeCase{"shift_f10", "\x1b[21;2~", {kShiftF1 + 9}},
                    DecodeCase{"f11_is_no_key", "\x1b[23~", {}},
                    DecodeCase{"ctrl_f1_is_no_key", "\x1b[1;5P", {}},
                    DecodeCase{"alt_letter_is_no_key", "\x1bx", {}},
                    DecodeCase{"ctrl_up_is_no_key", "\x1b[1;5A", {}},
                    DecodeCase{"text", "Ab 1", {'A', 'b', ' ', '1'}}),
    name_of);

// UTF-8 characters become their code page 437 codes, and one without such a code is refused once,
// not once per byte: the three bytes of the euro sign give one kRefusedCharacter, in its place
// between the keys around it. The smiley is in the code page's glyph set, but at 1, below the
// typed characters, so it is refused too. The last literal is in two parts because a hex escape
// swallows every hex digit after it, and b is one.
INSTANTIATE_TEST_SUITE_P(
    TypedCharacters, Decode,
    testing::Values(DecodeCase{"e_acute", "\xc3\xa9", {0x82}},
                    DecodeCase{"pound", "\xc2\xa3", {0x9C}},
                    DecodeCase{"box_corner", "\xe2\x95\x94", {0xC9}},
                    DecodeCase{"nbsp", "\xc2\xa0", {0xFF}},
                    DecodeCase{"euro_refused", "\xe2\x82\xac", {kRefusedCharacter}},
                    DecodeCase{"emoji_refused", "\xf0\x9f\x98\x80", {kRefusedCharacter}},
                    DecodeCase{"smiley_glyph_refused", "\xe2\x98\xba", {kRefusedCharacter}},
                    DecodeCase{"invalid_byte_refused", "\xff", {kRefusedCharacter}},
                    DecodeCase{"between_keys",
                               "a\xe2\x82\xac"
                               "b",
                               {'a', kRefusedCharacter, 'b'}}),
    name_of);

// What terminals send besides keys, and line noise: each is dropped whole and the key
// after it still comes through. libtermkey alone crashed on the first two.
INSTANTIATE_TEST_SUITE_P(
    ForeignSequencesAreDropped, Decode,
    testing::Values(DecodeCase{"intermediate_byte", "\x1b[(Fa", {'a'}},
                    DecodeCase{"intermediate_byte_8_bit", "\x9b(Fa", {'a'}},
                    DecodeCase{"private_marker_on_a_table_key", "\x1b[?Aa\x1b[>1;2Ra", {'a', 'a'}},
                    DecodeCase{"kitty_flags_reply", "\x1b[?1ua", {'a'}},
                    DecodeCase{"device_attributes_reply", "\x1b[?62;22c\x1b[>1;95;0ca", {'a'}},
                    DecodeCase{"mode_report", "\x1b[?2004;1$ya", {'a'}},
                    DecodeCase{
                        "sixteen_parameters", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1Aa", {'a'}},
                    DecodeCase{"other_keys_without_code", "\x1b[27;5~a", {'a'}},
                    DecodeCase{"kitty_without_code", "\x1b[;5u\x1b[ua", {'a'}},
                    DecodeCase{"code_too_long", "\x1b[99999999999999999999ua", {'a'}},
                    DecodeCase{"sgr_mouse", "\x1b[<0;10;20M\x1b[<0;10;20ma", {'a'}},
                    DecodeCase{"x10_mouse", "\x1b[M !!a", {'a'}},
                    DecodeCase{"osc_reply_bel",
                               "\x1b]11;rgb:0000/0000/0000\x07"
                               "a",
                               {'a'}},
                    DecodeCase{"osc_reply_st", "\x1b]0;title\x1b\\a", {'a'}},
                    DecodeCase{"dcs_reply_8_bit",
                               "\x90"
                               "1$r0m\x9c"
                               "a",
                               {'a'}},
                    DecodeCase{"apc_reply", "\x1b_Gi=1;OK\x1b\\a", {'a'}},
                    DecodeCase{"ss3_with_parameters", "\x1bO5Pa", {'a'}},
                    DecodeCase{"sequence_cut_short", "\x1b[12\x1b[A", {kUp}},
                    DecodeCase{"alt_and_sequence", "\x1b\x1b[(Fa", {'a'}},
                    DecodeCase{"csi_8_bit_key",
                               "\x9b"
                               "A\x8f"
                               "P",
                               {kUp, kF1}},
                    DecodeCase{"broken_utf8",
                               "\xc3(\xe2\x82"
                               "a\xed\xa0\x80",
                               {kRefusedCharacter, '(', kRefusedCharacter, 'a', kRefusedCharacter,
                                kRefusedCharacter, kRefusedCharacter}},
                    DecodeCase{"utf8_holding_a_c1_byte",
                               "\xc4\x9b"
                               "a",
                               {kRefusedCharacter, 'a'}}),
    name_of);

// The decoder keeps no time. It answers kNoKey and reports through waiting() that it holds bytes,
// and the caller decides how long to wait before calling flush().
TEST(KeyDecoder, LoneEscWaitsForTheRestOfASequence) {
  KeyDecoder d("xterm-256color");
  d.push("\x1b");
  EXPECT_EQ(d.next(), kNoKey);
  EXPECT_TRUE(d.waiting());
  d.push("[13;5u");
  EXPECT_EQ(d.next(), kCtrlEnter);
  EXPECT_FALSE(d.waiting());
}

TEST(KeyDecoder, LoneEscIsEscOnceTheDelayIsOver) {
  KeyDecoder d("xterm-256color");
  d.push("\x1b");
  EXPECT_EQ(d.next(), kNoKey);
  ASSERT_TRUE(d.waiting());
  EXPECT_EQ(d.flush(), kEsc);
  EXPECT_FALSE(d.waiting());
  // After the flush the Esc must be gone entirely. If it were still held, this letter would
  // complete Alt-a, which gives no key.
  d.push("a");
  EXPECT_EQ(d.next(), 'a');
}

// Nine of the ten bytes go in singly, and none may leak out as typed text, such as the digits,
// before the final ~ settles the key.
TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder d("xterm-256color");
  const std::string_view seq = "\x1b[27;5;13~";
  for (char c : seq.substr(0, seq.size() - 1)) {
    // The view points at the loop variable, so the test relies on push() taking the byte over
    // before it returns.
    d.push(std::string_view(&c, 1));
    EXPECT_EQ(d.next(), kNoKey);
  }
  d.push("~");
  EXPECT_EQ(d.next(), kCtrlEnter);
}

// A lead byte alone must be held for its continuation and not refused as broken.
TEST(KeyDecoder, AUtf8CharacterSplitAcrossReadsIsOneCharacter) {
  KeyDecoder d("xterm-256color");
  d.push("\xc3");
  EXPECT_EQ(d.next(), kNoKey);
  d.push("\xa9");
  EXPECT_EQ(d.next(), 0x82);
}

// 500 rounds of 8 bytes make 4000 bytes and 1000 codes. The x after each sequence shows up any
// byte lost or shifted where the input is handed on in portions.
TEST(KeyDecoder, MoreBytesThanLibtermkeyBuffersAreAllDecoded) {
  std::string burst;
  std::vector<int> expected;
  for (int i = 0; i < 500; ++i) {
    burst += "\x1b[13;5u";
    burst += 'x';
    expected.push_back(kCtrlEnter);
    expected.push_back('x');
  }
  EXPECT_EQ(decode_keys(burst), expected);
}

// With no terminfo entry to consult, all three kinds must still work: a modified-key sequence, a
// control byte and an arrow.
TEST(KeyDecoder, AnUnknownTerminalTypeStillDecodesTheStandardSequences) {
  EXPECT_EQ(decode_keys("\x1b[13;5u\x17\x1b[A", "no-such-terminal"),
            (std::vector<int>{kCtrlEnter, kCtrlEnter, kUp}));
}

// The console sends F1 to F5 as ESC [ [ and a letter from A to E. A [ could itself end an ordinary
// sequence, so general parsing would stop there and leave the letter behind as typed text.
TEST(KeyDecoder, TheLinuxConsoleFunctionKeysDecode) {
  EXPECT_EQ(decode_keys("\x1b[[A\x1b[[E\x1b[1~", "linux"),
            (std::vector<int>{kF1, function_key(5), kHome}));
}

// The console's terminfo names Ctrl-Z its suspend key, so it comes as that key rather
// than as a control character; the fallbacks beside it stay what they are.
TEST(KeyDecoder, CtrlZSuspendsOnTheLinuxConsoleToo) {
  EXPECT_EQ(decode_keys("\x1a\x17\x11\x03", "linux"),
            (std::vector<int>{kSuspendRequest, kCtrlEnter, kCtrlEsc, kCtrlBreak}));
}

}  // namespace
}  // namespace zentory::terminal
