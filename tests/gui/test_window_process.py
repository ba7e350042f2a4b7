"""Runs the built window program as a process and checks how it ends: its
exit code after Exit, Alt+X or the window closed, on a virtual X server
driven as a person would (XTEST key presses and clicks, and the window
manager's close request); and its one-line message when there is no display.

VANTOREL_PROGRAM names the program; Xvfb and python3-xlib are needed.
"""

import os
import subprocess
import sys
import time
import unittest

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

PROGRAM = os.environ["VANTOREL_PROGRAM"]
DISPLAY_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")
# The design's client area and the Exit button's rectangle in it.
DESIGN_WIDTH = 421
EXIT_BUTTON = (336, 16, 73, 25)

xvfb = None
x_display_name = None


def setUpModule():
    global xvfb, x_display_name
    read_end, write_end = os.pipe()
    # -noreset: each test connects anew, and a server that resets as the
    # last client leaves would refuse the next one for a moment.
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    x_display_name = ":" + number


def tearDownModule():
    if xvfb is not None:
        xvfb.terminate()
        xvfb.wait(timeout=10)


def environment(**settings):
    env = {k: v for k, v in os.environ.items() if k not in DISPLAY_VARIABLES}
    env.update(settings)
    return env


def on_the_display(**settings):
    """The environment in which the program opens its window on our X
    server, with `settings` added."""
    env = environment(DISPLAY=x_display_name, **settings)
    if "ASAN_OPTIONS" in env:
        # libxkbcommon-x11, which Qt's X11 platform loads, copies a name
        # with strndup from a reply buffer whose terminator lies past the
        # bound; strict string checks report that system library, not us.
        env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        if "LD_PRELOAD" in env:
            # A library preloaded comes before the sanitizer's runtime.
            env["ASAN_OPTIONS"] += ":verify_asan_link_order=0"
    return env


class WithoutADisplay(unittest.TestCase):
    def test_one_line_and_exit_code_1(self):
        cases = {
            "unset": environment(),
            "empty": environment(DISPLAY="", WAYLAND_DISPLAY="", QT_QPA_PLATFORM=""),
        }
        for name, env in cases.items():
            with self.subTest(name):
                run = subprocess.run([PROGRAM], env=env, capture_output=True, text=True,
                                     timeout=30)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertEqual(run.stdout, "")
                lines = run.stderr.splitlines()
                self.assertEqual(len(lines), 1, run.stderr)
                self.assertIn("no display found", lines[0])
                self.assertIn("desktop session", lines[0])
                self.assertIn("xvfb-run -a " + PROGRAM, lines[0])

    def test_an_empty_program_name_gives_the_programs_own(self):
        run = subprocess.run([""], executable=PROGRAM, env=environment(), capture_output=True,
                             text=True, timeout=30)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertTrue(run.stderr.endswith("xvfb-run -a vantorel\n"), run.stderr)

    def test_a_chosen_platform_is_left_to_qt(self):
        # With a platform named, the program starts as before and stays up.
        program = subprocess.Popen([PROGRAM], env=environment(QT_QPA_PLATFORM="offscreen"),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            program.wait(timeout=3)
        except subprocess.TimeoutExpired:
            pass
        ended = program.returncode
        program.kill()
        errors = program.communicate()[1]
        self.assertIsNone(ended, errors)


class EndingTheProgram(unittest.TestCase):
    def setUp(self):
        self.x = display.Display(x_display_name)
        self.addCleanup(self.x.close)
        self.program = None

    def start(self, *arguments, **settings):
        self.program = subprocess.Popen([PROGRAM, *arguments], env=on_the_display(**settings),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.window = self.wait_for_window()

    def stop(self):
        if self.program is None:
            return ""
        if self.program.poll() is None:
            self.program.kill()
        try:
            return self.program.communicate()[1]
        except ValueError:  # already read when the program ended early
            return ""

    def wait_for_window(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.program.poll() is not None:
                errors = self.program.communicate()[1]
                self.fail(f"ended with {self.program.returncode} before showing its window: "
                          f"{errors}")
            for child in self.x.screen().root.query_tree().children:
                try:
                    if (child.get_wm_name() == "Vantorel"
                            and child.get_attributes().map_state == X.IsViewable):
                        return child
                except Exception:  # the window went away while we looked
                    continue
            time.sleep(0.05)
        self.fail("the window did not appear")

    def ends_with(self, action):
        """Gives the window the focus, does `action` once and returns the
        exit code, or None when the program did not end. One press must do
        it; the wait is long because a sanitizer build checks for leaks on
        its way out."""
        self.focus()
        action()
        self.x.sync()
        try:
            return self.program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            return None

    def focus(self):
        """Focuses the window and waits until the X server says it has the
        focus, so that a key goes to it."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            self.x.set_input_focus(self.window, X.RevertToParent, X.CurrentTime)
            self.x.sync()
            if self.x.get_input_focus().focus == self.window:
                return
            time.sleep(0.05)
        self.fail("the window did not take the focus")

    def press_alt_x(self):
        codes = [self.x.keysym_to_keycode(XK.string_to_keysym(n)) for n in ("Alt_L", "x")]
        for code in codes:
            xtest.fake_input(self.x, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.x, X.KeyRelease, code)

    def click_exit(self):
        scale = self.window.get_geometry().width / DESIGN_WIDTH
        left, top, width, height = EXIT_BUTTON
        inside = self.x.screen().root.translate_coords(
            self.window, int((left + width / 2) * scale), int((top + height / 2) * scale))
        xtest.fake_input(self.x, X.MotionNotify, x=inside.x, y=inside.y)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)

    def press_return(self):
        code = self.x.keysym_to_keycode(XK.string_to_keysym("Return"))
        xtest.fake_input(self.x, X.KeyPress, code)
        xtest.fake_input(self.x, X.KeyRelease, code)

    def close_window(self):
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        request = protocol.event.ClientMessage(window=self.window, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        self.window.send_event(request, event_mask=X.NoEventMask)

    def test_exit_code_0(self):
        ways = {
            "Exit clicked": self.click_exit,
            "Alt+X": self.press_alt_x,
            "window closed": self.close_window,
        }
        for name, action in ways.items():
            with self.subTest(name):
                try:
                    self.start()
                    code = self.ends_with(action)
                finally:
                    errors = self.stop()
                self.assertEqual(code, 0, errors)

    def test_a_window_that_cannot_be_made_is_shown_as_an_error_and_gives_1(self):
        # The program's last backstop: the preloaded library makes building
        # the main window fail, so the first window is the error box, a
        # dialog captioned with the title; once it is closed the program
        # ends with status 1.
        try:
            self.start(LD_PRELOAD=os.environ["VANTOREL_NO_WINDOW_PRELOAD"])
            kind = self.window.get_full_property(self.x.intern_atom("_NET_WM_WINDOW_TYPE"),
                                                 X.AnyPropertyType)
            code = self.ends_with(self.press_return)
        finally:
            errors = self.stop()
        # The type wanted first; the others are fallbacks.
        self.assertEqual(self.x.get_atom_name(kind.value[0]), "_NET_WM_WINDOW_TYPE_DIALOG")
        self.assertEqual(code, 1, errors)

    def test_without_the_error_box_either_a_line_says_so_and_the_status_is_1(self):
        preload = " ".join(os.environ[name] for name in ("VANTOREL_NO_WINDOW_PRELOAD",
                                                          "VANTOREL_NO_BOX_PRELOAD"))
        run = subprocess.run([PROGRAM], env=on_the_display(LD_PRELOAD=preload),
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn("Could not show an error box", run.stderr)

    def test_window_class_matches_the_desktop_entry(self):
        # The desktop ties the window to its entry (StartupWMClass=vantorel)
        # by the class the program's name gives; options Qt would otherwise
        # read from the command line do not reach it.
        for arguments in ((), ("-name", "other")):
            with self.subTest(arguments=arguments):
                try:
                    self.start(*arguments)
                    wm_class = self.window.get_wm_class()
                finally:
                    self.stop()
                self.assertEqual(wm_class, ("vantorel", "Vantorel"))

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:],
                  failfast=os.environ.get("VANTOREL_FAIL_FAST") == "1")
