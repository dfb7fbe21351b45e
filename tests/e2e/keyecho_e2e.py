"""The real key reader and renderer in tmux, through the keyecho test program."""

import os
import re
import signal
import tempfile
import unittest

from tmux_harness import TmuxSession, e2e_args, e2e_main

K_ESC, K_ENTER, K_BACKSPACE, K_TAB = 256, 257, 258, 259
K_HOME, K_UP, K_PGUP, K_LEFT, K_RIGHT, K_END, K_DOWN, K_PGDN = 261, 262, 263, 265, 266, 268, 269, 270
K_INS, K_DEL, K_SHIFT_TAB = 271, 272, 276
K_CTRL_ESC, K_CTRL_ENTER, K_CTRL_BACKSPACE = 279, 280, 281
K_CTRL_HOME, K_CTRL_PGUP, K_CTRL_LEFT, K_CTRL_RIGHT, K_CTRL_END, K_CTRL_PGDN = 283, 284, 285, 286, 287, 288
K_F1, K_F9, K_SHIFT_F1 = 2049, 2057, 1025
K_CTRL_BREAK = 0x7FFF


class KeyEcho(unittest.TestCase):
    def session(self, **kwargs):
        t = TmuxSession([e2e_args.keyecho], **kwargs)
        self.addCleanup(t.close)
        t.start()
        t.wait_for("KEYECHO")
        return t

    def last_key(self, t, code):
        t.wait_for(f"LAST {code}\n")

    def check_keys(self, t, cases):
        for name, send, code in cases:
            with self.subTest(name):
                send(t)
                self.last_key(t, code)
                t.send_text("~")  # a separator, so the same code twice is seen twice
                self.last_key(t, ord("~"))

    def test_keys_through_tmux_key_names(self):
        t = self.session()
        keys = lambda *k: (lambda s: s.send_keys(*k))
        self.check_keys(t, [
            ("ctrl_enter_negotiated", keys("C-Enter"), K_CTRL_ENTER),
            ("enter", keys("Enter"), K_ENTER),
            ("esc_alone", keys("Escape"), K_ESC),
            ("ctrl_w_fallback", keys("C-w"), K_CTRL_ENTER),
            ("ctrl_j_fallback", keys("C-j"), K_CTRL_ENTER),
            ("ctrl_q_fallback", keys("C-q"), K_CTRL_ESC),
            ("ctrl_u_fallback", keys("C-u"), K_CTRL_PGUP),
            ("ctrl_d_fallback", keys("C-d"), K_CTRL_PGDN),
            ("ctrl_c", keys("C-c"), K_CTRL_BREAK),
            ("tab", keys("Tab"), K_TAB),
            ("shift_tab", keys("BTab"), K_SHIFT_TAB),
            ("backspace", keys("BSpace"), K_BACKSPACE),
            ("f1", keys("F1"), K_F1),
            ("f9", keys("F9"), K_F9),
            ("shift_f1", keys("S-F1"), K_SHIFT_F1),
            ("up", keys("Up"), K_UP), ("down", keys("Down"), K_DOWN),
            ("left", keys("Left"), K_LEFT), ("right", keys("Right"), K_RIGHT),
            ("home", keys("Home"), K_HOME), ("end", keys("End"), K_END),
            ("pgup", keys("PPage"), K_PGUP), ("pgdn", keys("NPage"), K_PGDN),
            ("ins", keys("IC"), K_INS), ("del", keys("DC"), K_DEL),
            ("ctrl_left", keys("C-Left"), K_CTRL_LEFT), ("ctrl_right", keys("C-Right"), K_CTRL_RIGHT),
            ("ctrl_home", keys("C-Home"), K_CTRL_HOME), ("ctrl_end", keys("C-End"), K_CTRL_END),
            ("ctrl_pgup", keys("C-PPage"), K_CTRL_PGUP), ("ctrl_pgdn", keys("C-NPage"), K_CTRL_PGDN),
        ])

    def test_both_encodings_of_modified_keys_as_raw_bytes(self):
        t = self.session()
        raw = lambda b: (lambda s: s.send_bytes(b))
        self.check_keys(t, [
            ("ctrl_enter_kitty", raw(b"\x1b[13;5u"), K_CTRL_ENTER),
            ("ctrl_enter_other_keys", raw(b"\x1b[27;5;13~"), K_CTRL_ENTER),
            ("ctrl_esc_kitty", raw(b"\x1b[27;5u"), K_CTRL_ESC),
            ("ctrl_esc_other_keys", raw(b"\x1b[27;5;27~"), K_CTRL_ESC),
            ("ctrl_enter_caps_lock", raw(b"\x1b[13;69u"), K_CTRL_ENTER),
            ("kitty_keypad_enter", raw(b"\x1b[57414u"), K_ENTER),
            ("ctrl_backspace_kitty", raw(b"\x1b[127;5u"), K_CTRL_BACKSPACE),
            ("ctrl_backspace_bs", raw(b"\x08"), K_CTRL_BACKSPACE),
        ])

    def test_a_utf8_character_shows_as_its_glyph_and_one_without_is_refused(self):
        t = self.session()
        t.send_text("é€╔")
        rows = t.wait_for("TEXT é╔")
        self.assertIn("CODES 130 201", "\n".join(rows))  # the euro sign gave no key

    def test_every_cp437_byte_shows_its_glyph(self):
        t = self.session()
        rows = t.screen()
        self.assertEqual(rows[2][5:36], "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")
        self.assertEqual(rows[5][4:36], "`abcdefghijklmnopqrstuvwxyz{|}~⌂")
        self.assertEqual(rows[9][4:36], "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0")
        self.assertEqual(rows[24][74:80], "#END#")

    def test_colours_and_blink_reach_the_terminal(self):
        t = self.session()
        rows = t.screen(colours=True)
        fg_row = rows[15]
        # With 256 colours the PC's own shades from the palette.
        self.assertIn("\x1b[38;5;227mX", fg_row)  # yellow #FFFF55: bright foreground 14
        self.assertIn("\x1b[38;5;231mX", fg_row)  # white
        self.assertIn("\x1b[38;5;130mX", fg_row)  # brown #AA5500, not dark yellow
        self.assertIn("48;5;19m", rows[16])        # a blue background
        self.assertRegex(rows[17], r"\x1b\[[0-9;]*5[;m]")  # blink

    def assert_terminal_given_back(self, t):
        self.assertEqual(t.flag("alternate_on"), "0")
        self.assertEqual(t.flag("cursor_flag"), "1")
        # With the extended key modes left on, tmux would send Ctrl-Enter as CSI 13;5u.
        t.send_keys("C-Enter")
        t.send_text("probe")
        t.send_keys("Enter")
        rows = t.wait_for("probe")
        self.assertNotIn("13;5u", "\n".join(rows))

    def test_quit_gives_the_terminal_back(self):
        t = self.session(probe=True)
        t.send_keys("F10")
        self.assertEqual(t.wait_exit().status, 0)
        self.assert_terminal_given_back(t)

    def test_exit_without_unwinding_gives_the_terminal_back(self):
        t = self.session(probe=True)
        t.send_keys("F5")
        self.assertEqual(t.wait_exit().status, 3)
        self.assert_terminal_given_back(t)

    def test_sigterm_runs_the_hook_and_gives_the_terminal_back(self):
        hook_file = os.path.join(tempfile.mkdtemp(), "hook")
        t = self.session(probe=True, env={"KEYECHO_HOOK_FILE": hook_file})
        t.send_signal(signal.SIGTERM)
        self.assertEqual(t.wait_exit().signal, signal.SIGTERM)
        self.assertTrue(os.path.exists(hook_file))
        self.assert_terminal_given_back(t)

    def test_sighup_ends_like_sigterm(self):
        hook_file = os.path.join(tempfile.mkdtemp(), "hook")
        t = self.session(probe=True, env={"KEYECHO_HOOK_FILE": hook_file})
        t.send_signal(signal.SIGHUP)
        self.assertEqual(t.wait_exit().signal, signal.SIGHUP)
        self.assertTrue(os.path.exists(hook_file))

    def test_crash_signals_give_the_terminal_back(self):
        # Built with the sanitizers, they own the crash signals: the crash is reported
        # with its stack (to a log here, as the screen is the program's) and the process
        # exits with their status; otherwise it dies by the signal.
        with open(e2e_args.keyecho, "rb") as f:
            sanitized = b"__asan_init" in f.read()
        for key, sig in (("F7", signal.SIGSEGV), ("F8", signal.SIGABRT)):
            with self.subTest(sig.name):
                log = os.path.join(tempfile.mkdtemp(), "report")
                options = os.environ.get("ASAN_OPTIONS", "") + f":log_path={log}"
                t = self.session(probe=True, env={"ASAN_OPTIONS": options})
                pid = t.program_pid()
                t.send_keys(key)
                ended = t.wait_exit()
                if sanitized:
                    self.assertEqual(ended.status, 1)
                    with open(f"{log}.{pid}") as f:
                        report = f.read()
                    self.assertIn("ERROR: AddressSanitizer", report)
                    self.assertIn("#0 ", report)
                else:
                    self.assertEqual(ended.signal, sig)
                self.assert_terminal_given_back(t)

    def test_sigint_is_ctrl_break(self):
        t = self.session()
        t.send_signal(signal.SIGINT)
        self.last_key(t, K_CTRL_BREAK)

    def test_a_small_terminal_shows_a_notice_until_resized(self):
        t = self.session()
        t.resize(70, 20)
        t.wait_for("smaller than 80 x 25")
        t.resize(80, 25)
        rows = t.wait_for("KEYECHO")
        self.assertNotIn("smaller", "\n".join(rows))
        self.assertEqual(rows[24][74:80], "#END#")

    def test_a_larger_terminal_shows_the_screen_top_left(self):
        t = self.session(width=100, height=30)
        rows = t.screen()
        self.assertTrue(rows[0].startswith("  KEYECHO"))
        self.assertEqual(rows[24][74:80], "#END#")
        self.assertEqual(rows[29].strip(), "")

    def test_ctrl_z_suspends_and_fg_restores(self):
        t = TmuxSession(["bash", "--norc", "--noprofile", "-i"])
        self.addCleanup(t.close)
        t.start()
        t.send_text("PS1='zt> '")  # an interactive shell: job control, as for a person
        t.send_keys("Enter")
        t.wait_for("zt> ")
        t.send_text(e2e_args.keyecho)
        t.send_keys("Enter")
        t.wait_for("KEYECHO")
        t.send_text("a")
        self.last_key(t, ord("a"))
        t.send_keys("C-z")
        t.wait_for(re.compile(r"Stopped"))
        self.assertEqual(t.flag("alternate_on"), "0")
        t.send_text("fg")
        t.send_keys("Enter")
        t.wait_for("KEYECHO")
        self.assertEqual(t.flag("alternate_on"), "1")
        t.send_keys("C-Enter")  # the extended modes are back
        self.last_key(t, K_CTRL_ENTER)
        t.send_keys("F10")
        t.wait_until(lambda: t.flag("alternate_on") == "0", what="the program to end")


if __name__ == "__main__":
    e2e_main()
