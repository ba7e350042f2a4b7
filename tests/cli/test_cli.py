"""Runs the built vantorel-cli as a build script would and checks its bytes,
messages and exit codes.

Environment: VANTOREL_CLI, the program; VANTOREL_CLI_LAUNCHER, a command put
before it (split like a shell word list, e.g. "wine"); VANTOREL_CLI_TARGET=
windows when the program is a Windows build, which skips the checks of
POSIX-only behaviour (modes and owners, devices, FIFOs, symbolic links,
/dev/full, system calls made to fail) and nothing else."""

import errno
import itertools
import json
import os
import random
import re
import shlex
import stat
import subprocess
import sys
import tempfile
import threading
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import serinit_model as model  # noqa: E402
from report_lines import (finder_pointer, link_remedy_lines, link_rows,  # noqa: E402
                          remedy_lines, report_rows, smod_line, table_lines)

CLI = os.environ.get("VANTOREL_CLI", "vantorel-cli")
# The version the build gives the program.
VERSION = os.environ["VANTOREL_VERSION"]
LAUNCHER = shlex.split(os.environ.get("VANTOREL_CLI_LAUNCHER", ""))
WINDOWS = os.environ.get("VANTOREL_CLI_TARGET", "") == "windows"
IS_ROOT = hasattr(os, "geteuid") and os.geteuid() == 0
GOLDEN = Path(__file__).resolve().parent.parent / "golden"
LISTING = (GOLDEN / "serinit_11059200.asm").read_bytes()
HINT = b"Run with --help for more information.\n"

posix_only = unittest.skipIf(WINDOWS, "POSIX file semantics")


def run_traced(*args, inject=(), only=None, log="/dev/null", **kwargs):
    """Runs the program under strace, which makes the system calls `inject`
    names fail (strace's -e inject=), of those on the path `only` alone when
    given, and writes the calls traced to `log`."""
    syscalls = sorted({fault.split(":")[0] for fault in inject} | {"fsync", "rename"})
    command = ["strace", "-qq", "-o", str(log), "-e", "trace=" + ",".join(syscalls),
               *(["-P", only] if only else []),
               *(argument for fault in inject for argument in ("-e", "inject=" + fault)),
               CLI, *args]
    # LeakSanitizer cannot look at a process that strace traces.
    env = dict(os.environ, ASAN_OPTIONS=":".join(
        filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"])))
    return subprocess.run(command, capture_output=True, timeout=60, env=env, **kwargs)


# Starts that the launcher failed and that were tried again; past the
# budget the suite fails, so that a program that fails now and then
# cannot pass by being tried again.
RETRY_BUDGET = 5
retries = []
retries_lock = threading.Lock()


def run(*args, stdout=subprocess.PIPE, **kwargs):
    env = dict(os.environ)
    env.setdefault("WINEDEBUG", "-all")  # wine's own notes would mix with stderr
    while True:
        r = subprocess.run([*LAUNCHER, CLI, *args], stdout=stdout, stderr=subprocess.PIPE,
                           env=env, timeout=60, **kwargs)
        # Wine, about once in a few thousand starts at once, fails to start
        # the program: exit code 1 and not a word, where the program explains
        # every failure on standard error. Under load, wine's own loader on
        # the host may also fail as the program ends, exit code 127 and the
        # host's ld.so complaining on standard error. Only those are tried
        # again, never without a launcher, and only within the budget.
        launcher_failed = LAUNCHER and r.returncode != 0 and (
            (not r.stderr and not r.stdout)
            or (r.returncode == 127 and b"Inconsistency detected by ld.so" in r.stderr))
        if not launcher_failed:
            return r
        with retries_lock:
            retries.append((args, r.returncode))
            count = len(retries)
        sys.stderr.write(f"launcher failed to start the program (exit {r.returncode}), "
                         f"try {count} of {RETRY_BUDGET}: {args}\n")
        if count > RETRY_BUDGET:
            raise AssertionError(f"more than {RETRY_BUDGET} failed starts: {retries}")


def run_all(arg_lists):
    """Runs the program once per argument list, several at a time (process
    start-up dominates, above all under an emulator); results in order."""
    with ThreadPoolExecutor(max_workers=2 * (os.cpu_count() or 1)) as pool:
        return list(pool.map(lambda args: run(*args), arg_lists))


# The control characters a message escapes by a letter, as bash's $'...'
# reads them back; the backslash is escaped so that every escape is one.
LETTERS = {0x07: "a", 0x08: "b", 0x09: "t", 0x0A: "n", 0x0B: "v", 0x0C: "f", 0x0D: "r",
           0x1B: "e", 0x5C: "\\"}


def shown(word: bytes) -> bytes:
    """`word` as a message quotes it: each control character (C0, DEL, C1),
    each byte that is not part of well-formed UTF-8 and the backslash
    escaped, every other character as it is."""
    out = []
    for char in word.decode("utf-8", "surrogateescape"):
        code = ord(char)
        if 0xDC80 <= code <= 0xDCFF:  # a byte the decoder could not place
            out.append(f"\\x{code - 0xDC00:02x}")
        elif code in LETTERS:
            out.append("\\" + LETTERS[code])
        elif code < 0x20 or code == 0x7F:
            out.append(f"\\x{code:02x}")
        elif 0x80 <= code <= 0x9F:
            out.append(f"\\u{code:04x}")
        else:
            out.append(char)
    return "".join(out).encode()


def expected_conversion_error(text: bytes) -> bytes:
    return b"vantorel-cli: " + model.message(shown(text)) + b".\n"


def listing_bytes(crystal: int) -> bytes:
    return b"".join(line + b"\n" for line in model.listing(crystal))


class Listing(unittest.TestCase):
    def test_golden_bytes_lf_and_crlf(self):
        for args, expected in [
            (["11059200"], LISTING),
            (["--crlf", "11059200"], LISTING.replace(b"\n", b"\r\n")),
            (["11059200", "--crlf"], LISTING.replace(b"\n", b"\r\n")),
        ]:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, expected)
                self.assertEqual(r.stderr, b"")

    def test_crystal_forms(self):
        for args, constant in [
            (["$A8C000"], b"28800"),
            (["0xA8C000"], b"28800"),
            (["xA8C000"], b"28800"),
            (["  768"], b"2"),
            (["-800"], b"-2"),
            (["--", "-800"], b"-2"),
            (["-383"], b"0"),
            (["-2147483648"], b"-5592405"),
        ]:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 0, r.stderr)
                lines = r.stdout.split(b"\n")
                self.assertEqual(len(lines), 20)
                self.assertEqual(lines[9], b"             MOV     A,#" + constant)

    def test_conversion_failures(self):
        for args, text in [
            ([""], b""),
            (["   "], b"   "),
            (["-"], b"-"),
            (["12ab"], b"12ab"),
            (["768 "], b"768 "),
            (["-$10"], b"-$10"),
            (["--", "-$10"], b"-$10"),
            (["-x10"], b"-x10"),
            (["-x"], b"-x"),
            (["+0x10"], b"+0x10"),
            (["2147483648"], b"2147483648"),
            (["$100000000"], b"$100000000"),
            (["\u0e01".encode()], "\u0e01".encode()),
            (["--", "--baud"], b"--baud"),
            (["--baud", "12ab"], b"12ab"),
        ]:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stdout, b"")
                self.assertEqual(r.stderr, expected_conversion_error(text))

    def test_agrees_with_the_model_on_random_texts(self):
        rng = random.Random(20261215)
        pieces = [b" ", b"-", b"+", b"$", b"x", b"X", b"0x", b"0", b"00", b"1", b"9", b"7",
                  b"F", b"f", b"a", b"G", b"\t", b".", b"2147483647", b"2147483648",
                  b"214748364", b"FFFFFFFF", b"80000000", b"10000000", b"384", b"383"]
        texts = [b"".join(rng.choice(pieces) for _ in range(rng.randint(0, 5)))
                 for _ in range(1500)]
        # Texts shaped like numbers, so that most of them convert.
        for _ in range(1000):
            prefix = rng.choice([b"", b"", b"-", b"+", b"$", b"x", b"X", b"0x", b"0X", b"-$"])
            alphabet = b"0123456789abcdefABCDEF" if prefix in (b"$", b"x", b"X", b"0x", b"0X") \
                else b"0123456789"
            digits = bytes(rng.choice(alphabet) for _ in range(rng.randint(1, 11)))
            texts.append(b" " * rng.choice([0, 0, 1, 2]) + prefix + digits)
        for text, r in zip(texts, run_all([("--", text) for text in texts])):
            value = model.parse_crystal(text)
            if value is None:
                expected = (1, b"", expected_conversion_error(text))
            else:
                warnings = crystal_warning(value) if value <= 0 else b""
                if not 0 <= model.constant(value) <= 65535:
                    warnings += constant_warning(model.constant(value))
                expected = (0, listing_bytes(value), warnings)
            self.assertEqual((r.returncode, r.stdout, r.stderr), expected, text)


def warning(text: str) -> bytes:
    return b"vantorel-cli: warning: " + text.encode() + b"\n"


def constant_warning(constant: int) -> bytes:
    return warning(f"the constant {constant} (crystal / 384) does not fit the routine's 16 bits: "
                   f"its two bytes carry {constant % 65536}")


def crystal_warning(crystal: int) -> bytes:
    return warning(f"the crystal {crystal} Hz is not a positive frequency")


NO_CRYSTAL_WARNING = warning("none of the 36 standard crystals gives every speed within 2.00%, "
                             "with serinit(speed) or a remedy")
NONE_WITHIN = ("no call of serinit comes within 2.00%: every argument from 1 to 65535, "
               "SMOD set or clear")
SMOD_STAYS = ("SMOD stays set for every later serinit until your program clears it: "
              "PCON &= 0x7F; (ANL PCON,#7Fh)")


def note(text: str) -> bytes:
    return b"vantorel-cli: note: " + text.encode() + b"\n"


NOT_WRITTEN = b"vantorel-cli: --strict: the listing is not written\n"


class WarningsAndStrict(unittest.TestCase):
    def test_exit_codes_and_messages(self):
        # args, exit code, stderr, and what standard output holds: the
        # listing of the last word, nothing, or a report (any text).
        listing, nothing, report = "listing", "nothing", "report"
        cases = [
            (["11059200"], 0, b"", listing),
            (["--strict", "11059200"], 0, b"", listing),
            (["25165823"], 0, b"", listing),
            (["25165824"], 0, constant_warning(65536), listing),
            (["100000000"], 0, constant_warning(260416), listing),
            # A listing --strict refuses goes nowhere, standard output
            # included, so that "> serinit.asm" is not left looking made.
            (["--strict", "100000000"], 4, constant_warning(260416) + NOT_WRITTEN, nothing),
            (["0"], 0, crystal_warning(0), listing),
            (["--strict", "0"], 4, crystal_warning(0) + NOT_WRITTEN, nothing),
            (["-383"], 0, crystal_warning(-383), listing),
            (["-800"], 0, crystal_warning(-800) + constant_warning(-2), listing),
            (["--baud=9600,28800", "--strict", "11059200"], 0, b"", report),
            (["--baud=9600,19200", "11059200"], 0, b"", report),
            (["--baud=9600,19200,38400", "--strict", "11059200"], 4,
             b"vantorel-cli: --strict: not ok: 19200 (off), 38400 (unreachable)\n", report),
            (["--baud=300,9600", "--strict", "33000000"], 4,
             constant_warning(85937)
             + b"vantorel-cli: --strict: not ok: 300 (off), 9600 (off)\n", report),
            (["--baud=300", "--strict", "--", "-800"], 4,
             crystal_warning(-800) + constant_warning(-2)
             + b"vantorel-cli: --strict: not ok: 300 (unreliable)\n", report),
            (["--baud=9600", "0"], 0, crystal_warning(0), report),
            (["--crystals-for=9600,19200", "--strict"], 0, b"", report),
            (["--crystals-for=230400"], 0, NO_CRYSTAL_WARNING, report),
            (["--crystals-for=230400", "--strict", "--json"], 4, NO_CRYSTAL_WARNING, report),
        ]
        for args, code, stderr, stdout in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual((r.returncode, r.stderr), (code, stderr))
                if stdout == listing:
                    self.assertEqual(r.stdout, listing_bytes(int(args[-1])))
                elif stdout == nothing:
                    self.assertEqual(r.stdout, b"")
                else:
                    self.assertNotEqual(r.stdout, b"")

    def test_the_board_needs(self):
        # What a user of the build check ran into, each case failing before
        # the board's speeds could be given: a typo of a crystal that serves
        # nothing passed --strict; a speed above 65535 was refused though a
        # call reaches it; the finder ignored remedies and said none exists;
        # a wrapped divisor that comes within the limit was not offered; a
        # remedy's line spoke assembler only and left SMOD's trap unsaid.
        remedy_19200 = note("19200 baud needs a remedy: serinit(9600); PCON |= 0x80; "
                            "(ORL PCON,#80h) gives 19200.00 baud, 0.00%") + note(SMOD_STAYS)
        cases = [
            # 11059 Hz, constant 28: 9600 is out of every call's reach.
            (["--strict", "--speeds=9600", "11059"], 4,
             warning("9600 baud: " + NONE_WITHIN) + NOT_WRITTEN, b""),
            # Without the board's speeds --strict judges the crystal alone.
            (["--strict", "11059"], 0, b"", listing_bytes(11059)),
            (["--speeds=9600", "11059"], 0, warning("9600 baud: " + NONE_WITHIN),
             listing_bytes(11059)),
            # A speed only a remedy serves passes, with the C to write.
            (["--strict", "--speeds=9600,19200", "11059200"], 0, remedy_19200,
             listing_bytes(11059200)),
            (["--strict", "--speeds=9600,38400", "11059200"], 4,
             warning("38400 baud: " + NONE_WITHIN) + NOT_WRITTEN, b""),
            (["--strict", "--speeds=9600,115200", "22118400"], 0,
             note("115200 baud needs a remedy: serinit(57600); PCON |= 0x80; (ORL PCON,#80h) "
                  "gives 115200.00 baud, 0.00%") + note(SMOD_STAYS), listing_bytes(22118400)),
            # A wrapped divisor is a remedy like any other: no SMOD note.
            (["--strict", "--speeds=300", "25348974"], 4,
             constant_warning(66012) + note("300 baud needs a remedy: serinit(1) gives 300.06 "
                                            "baud, +0.02%, its divisor 476 wrapping to TH1 24h")
             + NOT_WRITTEN, b""),
            (["--speeds=9600", "--", "-800"], 0, crystal_warning(-800) + constant_warning(-2),
             listing_bytes(-800)),
        ]
        for args, code, stderr, stdout in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual((r.returncode, r.stderr, r.stdout), (code, stderr, stdout))
        # The file a refused listing was to replace keeps its text.
        with tempfile.TemporaryDirectory() as folder:
            target = Path(folder, "serinit.asm")
            target.write_bytes(b"old\n")
            r = run("--strict", "--speeds=9600", "-o", str(target), "11059")
            self.assertEqual((r.returncode, target.read_bytes()), (4, b"old\n"))
            self.assertTrue(r.stderr.endswith(b"--strict: " + shown(str(target).encode())
                                              .join([b"'", b"'"]) + b" not written\n"), r.stderr)
        # 115200 baud: no plain call, but the remedy reaches it.
        r = run("--baud=115200", "22118400")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(report_rows(r.stdout)[115200][1:],
                         ["-", "-", "-", "-", "unreachable", "(>", "65535)"])
        self.assertEqual(remedy_lines(r.stdout), {115200: (
            "serinit(57600); PCON |= 0x80; (ORL PCON,#80h) gives 115200.00 baud, 0.00%")})
        self.assertEqual(smod_line(r.stdout), SMOD_STAYS)
        # The finder counts remedies: 22.1184 MHz serves 38400 by one.
        found = json.loads(run("--crystals-for=38400,57600", "--json").stdout)["crystals"]
        self.assertEqual([(c["crystal"], c["remedies"]) for c in found], [(22118400, 1)])
        self.assertEqual([(c["speed"], c["code"]) for c in found[0]["calls"]],
                         [(38400, "serinit(19200); PCON |= 0x80;"), (57600, "serinit(57600);")])


class Output(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.folder = Path(self.dir.name)
        self.target = self.folder / "serinit.asm"

    def tearDown(self):
        self.dir.cleanup()

    def entries(self, folder=None):
        return sorted(p.name for p in (folder or self.folder).iterdir())

    def test_writes_and_replaces(self):
        self.target.write_bytes(b"old contents\n")
        r = run("-o", str(self.target), "11059200")
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
        self.assertEqual(self.target.read_bytes(), LISTING)
        r = run("--output", str(self.target), "--crlf", "-800")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"MOV     B,#=-2\r\n", self.target.read_bytes())
        for args in (["--output=" + str(self.target)], ["-o" + str(self.target)]):
            self.target.write_bytes(b"old contents\n")
            r = run(*args, "--baud", "11059200")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(self.target.read_bytes().startswith(b"crystal 11059200 Hz"))
        r = run("--crystals-for=9600", "--json", "-o", str(self.target))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(json.loads(self.target.read_bytes())["speeds"], [9600])
        self.assertEqual(self.entries(), ["serinit.asm"])

    def test_names_the_temporary_file_must_not_break(self):
        # Beside the file, the temporary name adds affixes to its name: the
        # longest name a folder takes must still be written, and a name
        # beyond ASCII must arrive whole.
        for name in ["x" * 251 + ".asm", "\u00e9\u65e5\u672c\U0001f600.asm"]:
            with self.subTest(name=name[:12]):
                target = self.folder / name
                target.write_bytes(b"old contents\n")
                r = run("-o", str(target), "11059200")
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertEqual(target.read_bytes(), LISTING)
                self.assertEqual(self.entries(), [name])
                target.unlink()

    def test_dash_is_standard_output(self):
        for args in (["-o", "-"], ["--output", "-"], ["--output=-"], ["-o-"]):
            with self.subTest(args=args):
                r = run(*args, "11059200", cwd=self.folder)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, LISTING, b""))
                self.assertEqual(self.entries(), [])
        r = run("-o", "./-", "11059200", cwd=self.folder)
        self.assertEqual((r.returncode, r.stdout), (0, b""))
        self.assertEqual((self.folder / "-").read_bytes(), LISTING)

    def test_failures_leave_the_old_file_and_no_temporary(self):
        self.target.write_bytes(b"old contents\n")
        (self.folder / "a-folder").mkdir()
        (self.folder / "a-file").write_bytes(b"")
        cases = [
            (["-o", str(self.target), "12ab"], 1, None),
            (["-o", str(self.target), "--baud=0", "1"], 2, None),
            (["-o", str(self.target), "--strict", "100000000"], 4,
             f"--strict: '{self.target}' not written"),
            (["-o", str(self.target), "--strict", "--baud=19200", "11059200"], 4,
             f"--strict: '{self.target}' not written"),
            (["-o", str(self.target), "--strict", "--crystals-for=230400"], 4,
             f"--strict: '{self.target}' not written"),
            (["-o", str(self.folder / "a-folder"), "768"], 3, "a-folder"),
            (["-o", str(self.folder / "a-folder") + os.sep, "768"], 3, "a-folder"),
            (["-o", str(self.folder / "missing" / "x.asm"), "768"], 3, "missing"),
            (["-o", str(self.folder / "a-file" / "x.asm"), "768"], 3, "a-file"),
        ]
        for args, code, named in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, code)
                self.assertEqual(r.stdout, b"")
                if named:
                    self.assertIn(named.encode(), r.stderr)
                if code == 3:
                    self.assertIn(b"vantorel-cli: cannot write '", r.stderr)
                    # none of these is a folder the caller may not write to
                    self.assertNotIn(b"may not be written to", r.stderr)
                self.assertEqual(self.target.read_bytes(), b"old contents\n")
                self.assertEqual(self.entries(), ["a-file", "a-folder", "serinit.asm"])
        self.assertEqual(list((self.folder / "a-folder").iterdir()), [])

    def test_other_hard_links_keep_the_old_text(self):
        self.target.write_bytes(b"old contents\n")
        other = self.folder / "other-name.asm"
        os.link(self.target, other)
        r = run("-o", str(self.target), "11059200")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.target.read_bytes(), LISTING)
        self.assertEqual(other.read_bytes(), b"old contents\n")

    def test_no_file_is_named_by_a_word_the_user_did_not_give_as_one(self):
        # Every command line of up to three of these words: any file that
        # appears must have been given as the value of -o or --output.
        words = ["-o", "--output", "--output=", "--", "--baud", "11059200", "-800", "x.asm"]
        for n in (1, 2, 3):
            for args in itertools.product(words, repeat=n):
                given = {a.removeprefix("--output=") for a in args if a.startswith("--output=")}
                given |= {b for a, b in zip(args, args[1:]) if a in ("-o", "--output")}
                r = run(*args, cwd=self.folder)
                created = set(self.entries())
                self.assertLessEqual(created, given, args)
                if r.returncode == 2:
                    self.assertEqual(created, set(), args)
                for name in created:
                    (self.folder / name).unlink()

    @posix_only
    def test_replaced_file_keeps_mode_and_owner(self):
        other = (65534, 65534) if IS_ROOT else None  # nobody, nogroup
        for mode, owner in [(0o640, None), (0o604, other), (0o2664, other)]:
            with self.subTest(mode=oct(mode), owner=owner):
                self.target.write_bytes(b"old contents\n")
                if owner:
                    os.chown(self.target, *owner)
                os.chmod(self.target, mode)
                before = os.stat(self.target)
                r = run("-o", str(self.target), "11059200")
                self.assertEqual(r.returncode, 0, r.stderr)
                after = os.stat(self.target)
                self.assertNotEqual(after.st_ino, before.st_ino)  # replaced, not rewritten
                self.assertEqual(self.target.read_bytes(), LISTING)
                self.assertEqual(stat.S_IMODE(after.st_mode), mode)
                self.assertEqual((after.st_uid, after.st_gid), (before.st_uid, before.st_gid))
                self.target.unlink()

    @posix_only
    def test_new_file_mode_follows_the_umask(self):
        r = run("-o", str(self.target), "11059200", preexec_fn=lambda: os.umask(0o027))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(stat.S_IMODE(os.stat(self.target).st_mode), 0o640)

    @posix_only
    def test_symbolic_links_are_followed_and_stay_links(self):
        sub = self.folder / "sub"
        sub.mkdir()
        # link, its text, the file it reaches (from the folder), whether that exists
        cases = [
            ("same.asm", "real.asm", "real.asm", True),
            ("into.asm", "sub/real.asm", "sub/real.asm", True),
            ("sub/up.asm", "../up.real", "up.real", True),
            ("absolute.asm", str(self.folder / "absolute.real"), "absolute.real", True),
            ("chain.asm", "same.asm", "real.asm", True),
            ("dangling.asm", "sub/created.asm", "sub/created.asm", False),
            # a text longer than a first guess at its length
            ("long.asm", "./" * 150 + "real.asm", "real.asm", True),
        ]
        for link, text, reached, exists in cases:
            if exists:
                (self.folder / reached).write_bytes(b"old contents\n")
            os.symlink(text, self.folder / link)
        for link, text, reached, _ in cases:
            with self.subTest(link=link):
                # by its full name, and as a name in the working folder
                for name, cwd in [(str(self.folder / link), None), (link, self.folder)]:
                    (self.folder / reached).unlink(missing_ok=True)
                    if link != "dangling.asm":
                        (self.folder / reached).write_bytes(b"old contents\n")
                    r = run("-o", name, "11059200", cwd=cwd)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertTrue((self.folder / link).is_symlink())
                    self.assertEqual(os.readlink(self.folder / link), text)
                    self.assertEqual((self.folder / reached).read_bytes(), LISTING)
        self.assertEqual(self.entries(), ["absolute.asm", "absolute.real", "chain.asm",
                                          "dangling.asm", "into.asm", "long.asm", "real.asm",
                                          "same.asm", "sub", "up.real"])
        self.assertEqual(self.entries(sub), ["created.asm", "real.asm", "up.asm"])

    @posix_only
    def test_link_to_standard_output(self):
        # /proc's links name no file ("pipe:[...]"); the kernel follows them.
        os.symlink("/proc/self/fd/1", self.folder / "out")
        r = run("-o", str(self.folder / "out"), "11059200")
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, LISTING, b""))
        self.assertTrue((self.folder / "out").is_symlink())

    @posix_only
    @unittest.skipUnless(IS_ROOT, "mknod needs root")
    def test_devices_are_written_into_not_replaced(self):
        for source, code, stderr in [
            ("/dev/null", 0, b""),
            ("/dev/full", 3, b"No space left on device\n"),
        ]:
            with self.subTest(device=source):
                device = self.folder / Path(source).name
                numbers = os.stat(source).st_rdev
                os.mknod(device, 0o666 | stat.S_IFCHR, numbers)
                r = run("-o", str(device), "11059200")
                self.assertEqual(r.returncode, code, r.stderr)
                self.assertTrue(r.stderr.endswith(stderr), r.stderr)
                status = os.lstat(device)
                self.assertTrue(stat.S_ISCHR(status.st_mode))
                self.assertEqual(status.st_rdev, numbers)
        self.assertEqual(self.entries(), ["full", "null"])

    @posix_only
    def test_fifo_is_written_into_not_replaced(self):
        fifo = self.folder / "fifo"
        os.mkfifo(fifo)
        received = []

        def read():
            with open(fifo, "rb") as f:
                received.append(f.read())

        # A daemon, so that a program that never opens the FIFO fails the
        # test instead of hanging it.
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        r = run("-o", str(fifo), "11059200")
        reader.join(timeout=10)
        self.assertFalse(reader.is_alive(), "nothing was written into the FIFO")
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertEqual(received, [LISTING])
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
        self.assertEqual(self.entries(), ["fifo"])

    @posix_only
    def test_a_pipe_another_process_holds_is_written_into(self):
        # /proc/PID/fd/0 is a link only the kernel can follow: its text,
        # "pipe:[...]", names no file.
        with subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.PIPE) as reader:
            r = run("-o", f"/proc/{reader.pid}/fd/0", "11059200")
            reader.stdin.close()
            received = reader.stdout.read()
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertEqual(received, LISTING)

    @posix_only
    def test_failing_calls_leave_the_old_file_and_no_temporary(self):
        # the calls that fail; the error shown, or None when the file is written
        cases = [
            ("write:error=ENOSPC:when=1", "ENOSPC"),
            ("write:error=EINTR:when=1", None),  # interrupted before it wrote: tried again
            ("fchmod:error=EIO", "EIO"),
            ("fsync:error=EIO:when=1", "EIO"),
            ("rename:error=EIO", "EIO"),
            # the folder's own sync comes after the file is in place
            ("fsync:error=EIO:when=2", None),
        ]
        for inject, error in cases:
            with self.subTest(inject=inject):
                self.target.write_bytes(b"old contents\n")
                r = run_traced("-o", str(self.target), "11059200", inject=[inject])
                if error is None:
                    self.assertEqual((r.returncode, r.stderr), (0, b""))
                    self.assertEqual(self.target.read_bytes(), LISTING)
                else:
                    message = os.strerror(getattr(errno, error))
                    self.assertEqual(r.stderr, f"vantorel-cli: cannot write '{self.target}': "
                                               f"{message}\n".encode())
                    self.assertEqual(r.returncode, 3)
                    self.assertEqual(self.target.read_bytes(), b"old contents\n")
                self.assertEqual(self.entries(), ["serinit.asm"])

    @posix_only
    def test_the_file_reaches_the_disk_before_the_rename_and_the_rename_after(self):
        # with standard input closed, the folder is opened as descriptor 0
        log = Path(self.dir.name + ".calls")
        for close_stdin in (False, True):
            with self.subTest(close_stdin=close_stdin):
                self.target.write_bytes(b"old contents\n")
                r = run_traced("-o", str(self.target), "11059200", log=log,
                               preexec_fn=(lambda: os.close(0)) if close_stdin else None)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                calls = re.findall(r"^(\w+)\(", log.read_text(), re.M)
                log.unlink()
                self.assertEqual(calls, ["fsync", "rename", "fsync"])
                self.assertEqual(self.target.read_bytes(), LISTING)

    @posix_only
    def test_failing_calls_on_a_device(self):
        for inject, code, stderr in [
            # the device's status, once it is open
            ("newfstatat:error=EIO:when=2", 3,
             "vantorel-cli: cannot write '/dev/null': Input/output error\n"),
            ("close:error=EIO", 3, "vantorel-cli: cannot write '/dev/null': Input/output error\n"),
            # a device that appears between the first look and the second is
            # written into as well
            ("newfstatat:error=ENOENT:when=1", 0, ""),
        ]:
            with self.subTest(inject=inject):
                r = run_traced("-o", "/dev/null", "11059200", inject=[inject], only="/dev/null")
                self.assertEqual((r.returncode, r.stderr.decode()), (code, stderr))

    @posix_only
    def test_names_of_own_descriptors_are_written_into(self):
        # What the shell redirected stays: text around the listing survives,
        # and appending stays appending.
        script = ('{ echo "; header"; "$0" -o /dev/stdout 768; echo "; footer"; } > lib.asm; '
                  'echo "log" > app.log; "$0" -o /dev/stdout 768 >> app.log; '
                  '"$0" -o /dev/stderr 768 2>> app.log; "$0" -o /dev/fd/1 768 >> app.log; '
                  '"$0" -o /proc/self/fd/1 768 >> app.log')
        listing = listing_bytes(768)
        r = subprocess.run(["bash", "-c", script, CLI], cwd=self.folder, capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual((self.folder / "lib.asm").read_bytes(),
                         b"; header\n" + listing + b"; footer\n")
        self.assertEqual((self.folder / "app.log").read_bytes(), b"log\n" + listing * 4)
        self.assertEqual(self.entries(), ["app.log", "lib.asm"])

    @posix_only
    def test_a_descriptor_of_a_deleted_file_is_written_into(self):
        for name in ("/proc/self/fd/{}", "/dev/fd/{}", "/proc/{pid}/fd/{}"):
            with self.subTest(name=name):
                path = self.folder / "deleted.txt"
                with open(path, "w+b") as kept:
                    path.unlink()
                    fd = kept.fileno()
                    r = subprocess.run(
                        ["bash", "-c", f'exec "$0" -o {name.format(fd, pid="$$")} 11059200', CLI],
                        pass_fds=[fd], capture_output=True)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(os.pread(fd, 1000, 0), LISTING)
                self.assertEqual(self.entries(), [])
        r = run("-o", "/dev/fd/9", "11059200")  # not open
        self.assertEqual(r.returncode, 3)
        self.assertIn(b"Bad file descriptor", r.stderr)

    @posix_only
    def test_signals_during_the_write_leave_the_old_file(self):
        # strace delivers the signal as the temporary file is flushed, that
        # is with it written and not yet in place.
        for signal_name, number in (("SIGINT", 2), ("SIGTERM", 15), ("SIGHUP", 1)):
            with self.subTest(signal=signal_name):
                self.target.write_bytes(b"old contents\n")
                r = subprocess.run(["strace", "-f", "-o", "/dev/null", "-e", "trace=fsync",
                                    "-e", f"inject=fsync:signal={signal_name}",
                                    CLI, "-o", str(self.target), "11059200"],
                                   capture_output=True, timeout=60)
                self.assertIn(r.returncode, (-number, 128 + number), r.stderr)
                self.assertEqual(self.target.read_bytes(), b"old contents\n")
                self.assertEqual(self.entries(), ["serinit.asm"])

    @posix_only
    def test_a_second_signal_waits_until_the_first_has_cleaned_up(self):
        # strace sends SIGINT as the file is flushed and SIGTERM as the
        # handler removes the temporary file: the removal is not cut short,
        # and the process ends by the first signal.
        self.target.write_bytes(b"old contents\n")
        r = subprocess.run(["strace", "-o", "/dev/null", "-e", "trace=fsync,unlink",
                            "-e", "inject=fsync:signal=SIGINT",
                            "-e", "inject=unlink:signal=SIGTERM",
                            CLI, "-o", str(self.target), "11059200"],
                           capture_output=True, timeout=60)
        self.assertIn(r.returncode, (-2, 128 + 2), r.stderr)
        self.assertEqual(self.target.read_bytes(), b"old contents\n")
        self.assertEqual(self.entries(), ["serinit.asm"])

    @posix_only
    def test_the_file_size_limit_is_an_error(self):
        # The temporary file cannot be written: exit 3 with the reason, the
        # old file as it was and no temporary left.
        self.target.write_bytes(b"old contents\n")
        r = subprocess.run(["bash", "-c", 'ulimit -f 0; exec "$0" -o "$1" 11059200', CLI,
                            str(self.target)], capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertEqual(r.stderr, f"vantorel-cli: cannot write '{self.target}': "
                                   "File too large\n".encode())
        self.assertEqual(self.target.read_bytes(), b"old contents\n")
        self.assertEqual(self.entries(), ["serinit.asm"])

    @unittest.skipUnless(WINDOWS, "Windows device names")
    def test_windows_device_names_are_written_into(self):
        for name in ("NUL", "nul", "NUL.asm", "nul .txt", str(self.folder / "NUL"),
                     str(self.folder / "nul.asm")):
            with self.subTest(name=name):
                r = run("-o", name, "11059200", cwd=self.folder)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
                self.assertEqual(self.entries(), [])

    @unittest.skipUnless(WINDOWS, "the Windows read-only attribute")
    def test_a_read_only_file_is_refused(self):
        self.target.write_bytes(b"old contents\n")
        os.chmod(self.target, 0o444)  # wine shows the file read-only
        r = run("-o", str(self.target), "11059200")
        self.assertEqual(r.returncode, 3)
        self.assertIn(b"cannot write '", r.stderr)
        self.assertEqual(self.target.read_bytes(), b"old contents\n")
        self.assertEqual(self.entries(), ["serinit.asm"])

    @unittest.skipUnless(WINDOWS, "Windows file attributes")
    def test_a_replaced_file_keeps_its_attributes(self):
        # Set and read by Windows' own attrib, under the same launcher.
        def attributes():
            r = subprocess.run([*LAUNCHER, "cmd", "/c", "attrib", self.target.name],
                               cwd=self.folder, capture_output=True, timeout=120)
            line = r.stdout.decode(errors="replace")
            return line[:line.index(":\\") - 1]  # the columns before the drive

        for flags in (["+h"], ["+s"]):
            with self.subTest(flags=flags):
                self.target.write_bytes(b"old contents\n")
                subprocess.run([*LAUNCHER, "cmd", "/c", "attrib", *flags, self.target.name],
                               cwd=self.folder, capture_output=True, timeout=120, check=True)
                before = attributes()
                self.assertIn(flags[0][1].upper(), before)
                r = run("-o", str(self.target), "768")
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertEqual(self.target.read_bytes(), listing_bytes(768))
                self.assertEqual(attributes(), before)
                self.assertEqual(self.entries(), ["serinit.asm"])
                subprocess.run([*LAUNCHER, "cmd", "/c", "attrib", "-h", "-s", self.target.name],
                               cwd=self.folder, capture_output=True, timeout=120)
        # A new file gets the plain attributes.
        self.target.unlink()
        r = run("-o", str(self.target), "768")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("H", attributes())

    @posix_only
    def test_standard_output_that_cannot_be_written(self):
        with open("/dev/full", "wb") as full:
            for args in (["--help"], ["-V"], ["11059200"], ["--baud", "11059200"],
                         ["--crystals-for=9600"]):
                with self.subTest(args=args):
                    r = run(*args, stdout=full)
                    self.assertEqual(r.returncode, 3)
                    self.assertEqual(r.stderr, b"vantorel-cli: cannot write to standard "
                                               b"output: No space left on device\n")


class BaudReport(unittest.TestCase):
    def test_examples(self):
        # speed: (divisor, TH1 as shown, actual, error, status)
        cases = {
            "11059200": {9600: ["3", "FD", "(-3)", "9600.00", "0.00%", "ok"],
                         19200: ["1", "FF", "(-1)", "28800.00", "+50.00%", "off"],
                         38400: ["0", "00", "(0)", "112.50", "-99.71%", "unreachable"],
                         57600: ["0", "00", "(0)", "112.50", "-99.80%", "unreachable"]},
            "12000000": {9600: ["3", "FD", "(-3)", "10416.67", "+8.51%", "off"],
                         2400: ["13", "F3", "(-13)", "2403.85", "+0.16%", "ok"]},
            # No rate without a positive crystal: "-".
            "0": {9600: ["0", "00", "(0)", "-", "-", "unreliable"]},
            "-100": {9600: ["0", "00", "(0)", "-", "-", "unreliable"]},
            # K = -1000 is divided as 64536: 64536 / 300 = 215.
            "-384000": {300: ["215", "29", "(-215)", "-", "-", "unreliable"]},
            # K = 85937 is divided as its low 16 bits, 20401.
            "33000000": {9600: ["2", "FE", "(-2)", "42968.75", "+347.59%", "off"]},
            # K = 86400 is divided as 20864: 20864 / 300 = 69, TH1 = BB.
            "33177600": {300: ["69", "BB", "(-69)", "1252.17", "+317.39%", "off"]},
        }
        for crystal, expected in cases.items():
            r = run("--baud", crystal)
            self.assertEqual(r.returncode, 0, r.stderr)
            rows = report_rows(r.stdout)
            self.assertEqual(sorted(rows), [300, 600, 1200, 2400, 4800, 9600, 14400, 19200,
                                            28800, 38400, 57600])
            for speed, figures in expected.items():
                with self.subTest(crystal=crystal, speed=speed):
                    self.assertEqual(rows[speed][1:], figures)

    def test_the_limits_worked_out_by_hand(self):
        # (crystal, speed): (divisor, TH1 as shown, actual, error, status)
        cases = {
            # K = 25600, n = 256: TH1 = 00 reloads all 256 counts, 100 baud exactly.
            ("9830400", 100): ["256", "00", "(-256)", "100.00", "0.00%", "ok"],
            # K = 25700, n = 257: beyond what TH1 holds.
            ("9868800", 100): ["257", "FF", "(-257)", "25700.00", "+25600.00%", "unreachable"],
            # 11280384 / 1152 = 9792: +2.00% exactly, and the limit is ok.
            ("11280384", 9600): ["3", "FD", "(-3)", "9792.00", "+2.00%", "ok"],
            # 1000000 / 1152 = 868.0555...: +2.0042% is off, and shows so.
            ("1000000", 851): ["3", "FD", "(-3)", "868.06", "+2.004%", "off"],
            # 576144 / 1920 = 300.075 exactly: +0.025%, ties away from zero.
            ("576144", 300): ["5", "FB", "(-5)", "300.08", "+0.03%", "ok"],
        }
        for (crystal, speed), figures in cases.items():
            with self.subTest(crystal=crystal, speed=speed):
                r = run(f"--baud={speed}", crystal)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(report_rows(r.stdout)[speed][1:], figures)
                status = json.loads(run(f"--baud={speed}", "--json", crystal).stdout)
                self.assertEqual(status["speeds"][0]["status"], figures[-1])

    def test_every_line_fits_the_terminal(self):
        speeds = ",".join(map(str, [300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800,
                                    38400, 57600, 65535, 31250, 12345, 1, 2, 3, 115200,
                                    921600]))
        for args in (["--baud", "--", "-2147483648"], [f"--baud={speeds}", "1000000"],
                     [f"--baud={speeds}", "25165440"], [f"--baud={speeds}", "22118400"],
                     [f"--crystals-for={speeds}"], ["--crystals-for=2400"],
                     ["--crystals-for=1200,2400,4800,115200"], ["--help"]):
            with self.subTest(args=args):
                for line in run(*args).stdout.decode().splitlines():
                    self.assertLessEqual(len(line), 79, line)

    def test_remedies_worked_out_by_hand(self):
        smod = "; PCON |= 0x80; (ORL PCON,#80h)"
        none = NONE_WITHIN
        cases = [
            # K = 28800: 19200 and 57600 with SMOD; 38400 is no 28800 / n or
            # 57600 / n.
            ("11059200", "", {19200: f"serinit(9600){smod} gives 19200.00 baud, 0.00%",
                              38400: none,
                              57600: f"serinit(28800){smod} gives 57600.00 baud, 0.00%"}),
            # Above 65535 only SMOD reaches: crystal / 192 at one count.
            ("22118400", "=115200,230400",
             {115200: f"serinit(57600){smod} gives 115200.00 baud, 0.00%", 230400: none}),
            # K = 66012 carries 476: only serinit(1)'s divisor, 476, wrapping
            # to TH1 24h (220 counts), gives 300 baud.
            ("25348974", "=300", {300: "serinit(1) gives 300.06 baud, +0.02%, its divisor 476 "
                                       "wrapping to TH1 24h"}),
            # K = 673867 carries 18507: an argument above it divides to 0,
            # and TH1 = 00 reloads 256 counts, 2632.29 baud.
            ("258765049", "=2600", {2600: "serinit(18508) gives 2632.29 baud, +1.24%, its "
                                          "divisor 0 leaving TH1 00h, a full 256-count reload"}),
            # K = 13020: divisor 11 (SMOD clear) ties with 22 (SMOD set).
            ("5000000", "=1200", {1200: "serinit(1183) gives 1183.71 baud, -1.36%"}),
            # K = 25600: 99 needs 258 counts; TH1 = 00 reloads 256, 100 baud.
            ("9830400", "=99,100", {99: "serinit(100) gives 100.00 baud, +1.01%"}),
            # K = 86400 is divided as 20864, which 9 divides into 2318.
            ("33177600", "=9600", {9600: "serinit(2318) gives 9600.00 baud, 0.00%"}),
            # K = 66300 carries 764: serinit(30) and serinit(29) are 1.96%
            # either side of 2601 baud; 30 is nearer the speed.
            ("25459200", "=2601", {2601: "serinit(30) gives 2652.00 baud, +1.96%"}),
            # Every speed ok, or no rate at all: no remedies.
            ("14745600", "=9600,19200,38400", {}),
            ("0", "=19200", {}),
        ]
        for crystal, speeds, remedies in cases:
            with self.subTest(crystal=crystal, speeds=speeds):
                r = run(f"--baud{speeds}", crystal)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(remedy_lines(r.stdout), remedies)
                # Once under the remedies, where one sets SMOD.
                self.assertEqual(smod_line(r.stdout),
                                 SMOD_STAYS if any(smod in line for line in remedies.values())
                                 else "")
                # Where no call serves a speed, the sentence after them
                # points to the crystal finder for those speeds.
                unserved = [speed for speed, line in remedies.items() if line == none]
                self.assertEqual(finder_pointer(r.stdout), "" if not unserved else (
                    f"for {', '.join(map(str, unserved))}: vantorel-cli --crystals-for="
                    f"{','.join(map(str, unserved))} lists the standard crystals that serve "
                    + ("it" if len(unserved) == 1 else "them")))
                # --strict judges the plain calls, whatever the remedies.
                strict = run(f"--baud{speeds}", "--strict", crystal)
                self.assertEqual(strict.returncode, 4 if remedies or crystal == "0" else 0)

    def test_remedy_lines_agree_with_the_json(self):
        speeds = "=300,1200,2400,9600,14400,19200,28800,38400,57600,110,31250"
        for crystal in ["1000000", "5000000", "10000000", "12000000", "20000000", "24000000"]:
            with self.subTest(crystal=crystal):
                lines = remedy_lines(run(f"--baud{speeds}", crystal).stdout)
                report = json.loads(run(f"--baud{speeds}", "--json", crystal).stdout)
                for row in report["speeds"]:
                    r = row["remedy"]
                    if row["status"] == "ok":
                        self.assertNotIn(row["speed"], lines)
                    elif r is None:
                        self.assertIn("no call of serinit", lines[row["speed"]])
                    else:
                        self.assertTrue(lines[row["speed"]].startswith(
                            r["code"].rstrip(";") +
                            ("; (ORL PCON,#80h) gives" if r["smod"] else " gives")),
                            lines[row["speed"]])
                        self.assertEqual("wrapping to TH1" in lines[row["speed"]]
                                         or "leaving TH1 00h" in lines[row["speed"]],
                                         r["wrapped"])
                        self.assertIn(f"{r['actual']:.2f} baud", lines[row["speed"]])

    def test_constant_beyond_16_bits_warns(self):
        # The report's head names the dividend too, and only then.
        for crystal, stderr, dividend in [
                ("33000000", constant_warning(85937), 20401),
                ("-800", crystal_warning(-800) + constant_warning(-2), 65534),
                ("11059200", b"", None)]:
            with self.subTest(crystal=crystal):
                r = run("--baud", "--", crystal)
                self.assertEqual((r.returncode, r.stderr), (0, stderr))
                second = r.stdout.split(b"\n")[1]
                if dividend is None:
                    self.assertNotIn(b"low 16 bits", second)
                else:
                    self.assertEqual(second, b"the routine divides its low 16 bits, %d" % dividend)
                self.assertEqual({speed: f[-1] for speed, f in report_rows(r.stdout).items()},
                                 {speed: model.speed_figures(int(crystal), speed)["status"]
                                  for speed in report_rows(r.stdout)})

    def test_json_shape_and_figures(self):
        r = run("--baud=9600,19200,300", "--json", "11059200")
        self.assertEqual(r.returncode, 0, r.stderr)
        report = json.loads(r.stdout)
        # Laid out for a reader, as Python lays it out: two blanks a level.
        self.assertEqual(r.stdout, json.dumps(report, indent=2).encode() + b"\n")
        self.assertEqual(list(report), ["crystal", "constant", "constant_fits_16_bits", "dividend",
                                        "speeds"])
        self.assertEqual(report["crystal"], 11059200)
        self.assertEqual(report["constant"], 28800)
        self.assertIs(report["constant_fits_16_bits"], True)
        self.assertEqual([s["speed"] for s in report["speeds"]], [9600, 19200, 300])
        for entry in report["speeds"]:
            self.assertEqual(list(entry), ["speed", "divisor", "th1", "actual", "error_percent",
                                           "status", "remedy", "argument_fits_16_bits"])
        self.assertIsNone(report["speeds"][0]["remedy"])
        self.assertEqual(list(report["speeds"][1]["remedy"]),
                         ["argument", "smod", "divisor", "wrapped", "th1", "actual",
                          "error_percent", "code"])
        self.assertEqual(report["speeds"][1]["remedy"]["code"], "serinit(9600); PCON |= 0x80;")
        self.assertEqual(report["speeds"][1]["th1"], 255)
        self.assertEqual(report["speeds"][1]["error_percent"], 50.0)
        for crystal in ["0", "-384000"]:
            report = json.loads(run("--baud=9600", "--json", "--", crystal).stdout)
            self.assertIsNone(report["speeds"][0]["actual"])
            self.assertIsNone(report["speeds"][0]["error_percent"])

    def test_agrees_with_the_model_on_random_crystals(self):
        rng = random.Random(8051)
        crystals = [rng.randint(1, 25_165_440) for _ in range(150)]
        crystals += [rng.randint(-2**31, 2**31 - 1) for _ in range(30)]
        crystals += [0, -1, -383, 383, 384, 98303, 98304, 25165439, 25165440, 25165824]
        speed_lists = [sorted({rng.randint(1, 65535) for _ in range(4)}
                              | {rng.randint(65536, 921600), 9600, 57600, 115200})
                       for _ in crystals]
        results = run_all([("--baud=" + ",".join(map(str, speeds)), "--json", "--", str(crystal))
                           for crystal, speeds in zip(crystals, speed_lists)])
        for crystal, speeds, r in zip(crystals, speed_lists, results):
            self.assertEqual(r.returncode, 0, r.stderr)
            report = json.loads(r.stdout)
            self.assertEqual(report["constant"], model.constant(crystal))
            self.assertEqual(report["constant_fits_16_bits"], 0 <= model.constant(crystal) <= 65535)
            self.assertEqual(report["dividend"], model.dividend(crystal))
            for got, speed in zip(report["speeds"], speeds):
                want = model.speed_figures(crystal, speed)
                want["remedy"] = model.remedy(crystal, speed)
                with self.subTest(crystal=crystal, speed=speed):
                    if want["actual"] is not None:
                        self.assertAlmostEqual(got.pop("actual"), want.pop("actual"), places=6)
                    if want["remedy"] is not None and got["remedy"] is not None:
                        self.assertAlmostEqual(got["remedy"].pop("actual"),
                                               want["remedy"].pop("actual"), places=6)
                    self.assertEqual(got, want)


SPEED_LISTS = [[9600], [9600, 19200], [9600, 19200, 38400], [19200], [300, 1200, 2400],
               [2400, 4800], [57600], [14400, 28800], [1200, 57600], [4800, 9600, 19200, 38400,
                                                                     57600], [65535], [1, 2],
               [38400, 57600], [9600, 115200], [115200], [230400]]


def found_calls(crystal: dict) -> list:
    """A crystal's calls in the JSON as the model gives them."""
    return [(c["speed"], c["argument"], c["smod"], c["remedy"]) for c in crystal["calls"]]


class CrystalFinder(unittest.TestCase):
    def find(self, speeds):
        r = run("--crystals-for=" + ",".join(map(str, speeds)), "--json")
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout)

    def test_the_claims_of_the_readme(self):
        # 14.7456 MHz serves 9600, 19200 and 38400 exactly; 7.3728 and
        # 22.1184 MHz with SMOD for 38400. 11.0592 MHz (constant 28800)
        # needs a remedy for 19200.
        r = run("--crystals-for=9600,19200,38400")
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        lines = r.stdout.decode().splitlines()
        self.assertEqual(lines[:2], ["standard crystals for 9600, 19200, 38400 baud",
                                     "within 2.00%, by serinit(speed) or a remedy; fewer remedies "
                                     "first, then best"])
        self.assertEqual(lines[2].split(), ["crystal", "MHz", "constant", "worst", "error", "at",
                                            "speed", "remedies"])
        remedy = ("for 38400: serinit(19200); PCON |= 0x80; (ORL PCON,#80h) gives 38400.00 "
                  "baud, 0.00%")
        table = " ".join(lines[3:lines.index(next(l for l in lines if l.startswith("SMOD ")))])
        self.assertEqual(" ".join(table.split()),
                         "14745600 14.7456 38400 0.00% 9600 0 "
                         f"7372800 7.3728 19200 0.00% 9600 1 {remedy} "
                         f"22118400 22.1184 57600 0.00% 9600 1 {remedy}")
        self.assertEqual(smod_line(r.stdout), SMOD_STAYS)
        found = {c["crystal"]: c for c in self.find([19200])["crystals"]}
        self.assertEqual(found_calls(found[11059200]), [(19200, 9600, True, True)])
        r = run("--crystals-for=230400")
        self.assertEqual(r.stdout.decode().splitlines()[2:], ["none"])

    def test_json_shape(self):
        found = self.find([2400, 9600])
        self.assertEqual(list(found), ["speeds", "limit_percent", "crystals"])
        printed = run("--crystals-for=2400,9600", "--json").stdout
        self.assertEqual(printed, json.dumps(found, indent=2).encode() + b"\n")
        self.assertEqual((found["speeds"], found["limit_percent"]), ([2400, 9600], 2.0))
        for entry in found["crystals"]:
            self.assertEqual(list(entry), ["crystal", "constant", "worst_speed",
                                           "worst_error_percent", "remedies", "calls"])
            for call in entry["calls"]:
                self.assertEqual(list(call), ["speed", "remedy", "argument", "smod", "divisor",
                                              "wrapped", "th1", "error_percent", "code"])

    def test_agrees_with_the_model(self):
        for speeds in SPEED_LISTS:
            with self.subTest(speeds=speeds):
                got = [(c["crystal"], c["constant"], c["worst_speed"], c["worst_error_percent"],
                        found_calls(c)) for c in self.find(speeds)["crystals"]]
                self.assertEqual(got, model.find_crystals(speeds))

    def test_every_standard_crystal_serves_the_speed_of_its_constant(self):
        # Divisor 1 gives each crystal's own constant as a speed, within
        # 1/K: there every standard crystal is found, as the catalogue has it.
        speeds = [model.constant(crystal) for crystal in model.STANDARD_CRYSTALS]
        results = run_all([(f"--crystals-for={speed}", "--json") for speed in speeds])
        for crystal, speed, r in zip(model.STANDARD_CRYSTALS, speeds, results):
            with self.subTest(crystal=crystal, speed=speed):
                self.assertEqual(r.returncode, 0, r.stderr)
                found = [(c["crystal"], c["constant"], c["worst_speed"], c["worst_error_percent"],
                          found_calls(c)) for c in json.loads(r.stdout)["crystals"]]
                self.assertEqual(found, model.find_crystals([speed]))
                self.assertIn(crystal, [c[0] for c in found])

    def test_agrees_with_the_baud_report(self):
        # Each call the finder names is the report's: the plain call where
        # its row is ok, else the row's remedy.
        for speeds in SPEED_LISTS:
            for found in self.find(speeds)["crystals"]:
                with self.subTest(speeds=speeds, crystal=found["crystal"]):
                    r = run("--baud=" + ",".join(map(str, speeds)), "--json",
                            str(found["crystal"]))
                    report = json.loads(r.stdout)
                    self.assertEqual(report["constant"], found["constant"])
                    for row, call in zip(report["speeds"], found["calls"], strict=True):
                        self.assertEqual(call["remedy"], row["status"] != "ok")
                        figures = row["remedy"] if call["remedy"] else row
                        self.assertEqual(call["error_percent"], figures["error_percent"])
                        self.assertEqual(call["argument"],
                                         figures["argument"] if call["remedy"] else row["speed"])
                    self.assertIn(found["worst_error_percent"],
                                  [c["error_percent"] for c in found["calls"]])


class Link(unittest.TestCase):
    def test_links_worked_out_by_hand(self):
        # crystal, speed, partner: the partner's rate, each direction's
        # verdict, the link's, and its remedy's start (or None).
        cases = [
            # Two 12 MHz boards both at 10416.67: ok, though the report
            # calls 9600 +8.51% off.
            ("12000000", 9600, "8051:12000000", "10416.67", "ok", "ok", "ok", None),
            # A PC through an FT232R at 9600 fails; at 10417 the FT232R
            # makes 3 MHz / 288, the 8051's rate exactly.
            ("12000000", 9600, "ft232r", "9600.00", "fail", "fail", "fail",
             "set the terminal to 10417 baud: the FT232R makes 10416.67, link ok, margin"),
            # A CP2102 makes 14400 for anything from 9613 to 14428, and
            # 9600 below: nothing meets 10416.67.
            ("12000000", 9600, "cp2102", "9600.00", "fail", "fail", "fail",
             "none: no setting of the CP2102 within 5% of the 8051's rate"),
            # A 16550 makes 115200 / 11 = 10472.73 for 10417 (and for any
            # setting Linux rounds to divisor 11): 0.54% off, well within.
            ("12000000", 9600, "16550", "9600.00", "fail", "fail", "fail",
             "set the terminal to 10417 baud: the 16550 COM port makes 10472.73, link ok"),
            # 11.0592 MHz at 9600 against every partner.
            *[("11059200", 9600, partner, rate, "ok", "ok", "ok", None)
              for partner, rate in [("ft232r", "9600.00"), ("ft232h", "9600.00"),
                                    ("cp2102", "9600.00"), ("cp2104", "9600.00"),
                                    ("ch340", "9615.38"), ("pl2303", "9600.00"),
                                    ("16550", "9600.00"), ("exact", "9600.00"),
                                    ("8051:11059200", "9600.00")]],
            # serinit(2367) gives 2438.10 with 6.5536 MHz and 2367.42 with
            # 10 MHz: 2.99% apart, inside both windows but beyond half of
            # each (the 8051's slow side from 0.9741, the UART's fast side
            # to 1.0161).
            ("6553600", 2367, "8051:10000000", "2367.42", "marginal", "marginal", "marginal",
             ...),
        ]
        for crystal, speed, partner, rate, to_8051, to_partner, verdict, remedy in cases:
            with self.subTest(crystal=crystal, speed=speed, partner=partner):
                r = run(f"--baud={speed}", f"--partner={partner}", crystal)
                self.assertEqual(r.returncode, 0, r.stderr)
                row = link_rows(r.stdout)[speed]
                self.assertEqual([row[0], row[1], row[3], row[-1]],
                                 [rate, to_8051, to_partner, verdict])
                lines = link_remedy_lines(r.stdout)
                if remedy is None:
                    self.assertNotIn(speed, lines)
                elif remedy is not ...:
                    self.assertTrue(lines[speed].startswith(remedy), lines[speed])
                report = json.loads(run(f"--baud={speed}", f"--partner={partner}", "--json",
                                        crystal).stdout)
                link = report["speeds"][0]["link"]
                self.assertEqual([link["to_8051"]["verdict"], link["to_partner"]["verdict"],
                                  link["verdict"]], [to_8051, to_partner, verdict])
                self.assertEqual(f"{link['partner_rate']:.2f}", rate)
                if remedy is not ...:
                    self.assertEqual(report["speeds"][0]["link_remedy"] is None,
                                     remedy is None or remedy.startswith("none"))

    def test_json_shape(self):
        r = run("--baud=9600,38400", "--partner=ft232r", "--partner-ppm=1000",
                "--crystal-ppm=resonator", "--json", "12000000")
        self.assertEqual(r.returncode, 0, r.stderr)
        report = json.loads(r.stdout)
        self.assertEqual(report["partner"], {"name": "FT232R", "ppm": 1000, "crystal_ppm": 5000})
        for entry in report["speeds"]:
            self.assertEqual(list(entry)[-2:], ["link", "link_remedy"])
            self.assertEqual(list(entry["link"]), ["partner_setting", "partner_rate", "verdict",
                                                   "margin_percent", "to_8051", "to_partner"])
            self.assertEqual(list(entry["link"]["to_8051"]),
                             ["verdict", "margin_percent", "lowest_ratio", "highest_ratio",
                              "window"])
        self.assertEqual(list(report["speeds"][0]["link_remedy"]),
                         ["kind", "partner_setting", "partner_rate", "verdict", "margin_percent",
                          "argument", "smod", "code"])
        self.assertEqual(report["speeds"][0]["link_remedy"]["partner_setting"], 10417)
        # Without a partner the report is what it was.
        plain = json.loads(run("--baud=9600", "--json", "12000000").stdout)
        self.assertNotIn("partner", plain)
        self.assertNotIn("link", plain["speeds"][0])

    def test_json_margins_are_the_texts(self):
        # Each margin in the JSON, to a tenth of a percent, as the link
        # table and the link remedy's line give it.
        for crystal, speeds, partner in [("12000000", "9600,38400", "ft232r"),
                                         ("11059200", "19200,57600", "cp2102"),
                                         ("14745600", "300,115200", "8051:12000000")]:
            args = ("--baud=" + speeds, "--partner=" + partner, crystal)
            text = run(*args)
            report = json.loads(run(*args[:2], "--json", crystal).stdout)
            rows = link_rows(text.stdout)
            remedies = link_remedy_lines(text.stdout)
            for entry in report["speeds"]:
                speed, link = entry["speed"], entry["link"]
                shown = [cell for cell in rows[speed] if cell.endswith("%")]
                json_margins = [link[way]["margin_percent"] for way in ("to_8051", "to_partner")
                                if link[way] is not None]
                self.assertEqual(["<-100%" if m < -100 else f"{m:.1f}%" for m in json_margins],
                                 shown, (crystal, speed, partner))
                remedy = entry["link_remedy"]
                if remedy is not None and remedy["margin_percent"] is not None:
                    self.assertIn(f"margin {remedy['margin_percent']:.1f}% of a bit",
                                  remedies[speed], (crystal, speed, partner))

    def test_strict_judges_the_links_and_the_board_speeds_with_them(self):
        cases = [
            # The plain call is off, but the two boards agree.
            (["--baud=9600", "--partner=8051:12000000", "--strict", "12000000"], 0, b""),
            (["--baud=9600", "--partner=ft232r", "--strict", "12000000"], 4,
             b"vantorel-cli: --strict: not ok: 9600 (link fail)\n"),
            (["--speeds=9600", "--partner=ft232r", "--strict", "12000000"], 0,
             note("9600 baud: the link needs a remedy: set the terminal to 10417 baud: the "
                  "FT232R makes 10416.67, link ok, margin 28.7% of a bit")),
            (["--speeds=9600", "--partner=cp2102", "--strict", "12000000"], 4,
             warning("9600 baud: the link is not ok, and none: no setting of the CP2102 within "
                     "5% of the 8051's rate, and no call of serinit with the CP2102 at the "
                     "speed") + NOT_WRITTEN),
        ]
        for args, code, stderr in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual((r.returncode, r.stderr), (code, stderr))


def usage(message: str) -> bytes:
    return b"vantorel-cli: " + message.encode() + b"\n" + HINT


SPEED_RULE = "speeds are whole numbers from 1 to 921600, separated by commas"


class Usage(unittest.TestCase):
    def test_usage_errors(self):
        # Every usage error's message is checked in-process (arguments_test);
        # here, one of each kind as the process shows it: exit status 2, the
        # message and the hint, nothing on standard output and no file.
        cases = [
            ([], "CRYSTAL is missing: give the crystal frequency in Hz"),
            (["1", "2", "-800"], "one CRYSTAL expected, but got '1', '2' and '-800'"),
            (["--bogus", "1"], "unknown option '--bogus'"),
            (["-x", "11059200"], "unknown option '-x'"),
            (["--baud=921601", "1"], f"invalid speed '921601' in --baud: {SPEED_RULE}"),
            (["--speeds=9600", "--baud", "1"], "--speeds and --baud cannot be combined"),
            (["--json", "-o", "x.json", "1"], "--json needs --baud or --crystals-for"),
            (["--crlf=yes", "-o", "x.asm", "1"], "--crlf takes no value"),
            (["-o", "-800"], "-o needs a file name"),
            (["-o", "a.asm", "--output=b.asm", "1"],
             "only one output may be given, but got 'a.asm' and 'b.asm'"),
            (["--crystals-for", "9600"], "--crystals-for needs a list of speeds after '='"),
            (["--crystals-for=9600", "11059200"],
             "--crystals-for takes no CRYSTAL, but got '11059200'"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for args, message in cases:
                with self.subTest(args=args):
                    r = run(*args, cwd=folder)
                    self.assertEqual((r.returncode, r.stdout, r.stderr), (2, b"", usage(message)))
                    self.assertEqual(os.listdir(folder), [])

    def test_quoted_words_reach_the_terminal_escaped(self):
        # Each message that quotes a word of the command line escapes it the
        # same way, so that an ESC in a word cannot command the terminal. A
        # NUL cannot be in a program argument (arguments_test has it).
        words = [
            (b"\x1b[31m", b"\\e[31m"),
            (b"\x1b]0;title\x07", b"\\e]0;title\\a"),
            (b"9\t6", b"9\\t6"),
            (b"a\nb\r", b"a\\nb\\r"),
            (b"\x01\x7f", b"\\x01\\x7f"),
            (b"C:\\x\\e", b"C:\\\\x\\\\e"),
            ("\u009b2J".encode(), b"\\u009b2J"),
            ("\u0e01\u00e9 \u00a0\u20ac".encode(), "\u0e01\u00e9 \u00a0\u20ac".encode()),
        ]
        if not WINDOWS:  # wine hands a Windows program UTF-16, which has no stray bytes
            words += [(b"\xff\xc0\xaf", b"\\xff\\xc0\\xaf"), (b"\xe2\x82", b"\\xe2\\x82")]
        # How each message places the word: the arguments, the exit status,
        # and what standard error says before and after the escaped word (its
        # start only where the system's reason follows).
        hint = b"'\n" + HINT
        kinds = [
            (lambda w: ["--", w], 1,
             (b"vantorel-cli: '", b"' is not a valid integer value.\n")),
            (lambda w: [b"--x" + w, "1"], 2, (b"vantorel-cli: unknown option '--x", hint)),
            (lambda w: [b"--baud=9" + w, "1"], 2,
             (b"vantorel-cli: invalid speed '9", b"' in --baud: " + SPEED_RULE.encode() + b"\n"
              + HINT)),
            (lambda w: ["1", w + b"2"], 2,
             (b"vantorel-cli: one CRYSTAL expected, but got '1' and '", b"2" + hint)),
            (lambda w: ["--strict", "-o", b"f" + w, "0"], 4,
             (crystal_warning(0) + b"vantorel-cli: --strict: 'f", b"' not written\n")),
            (lambda w: ["-o", b"missing" + w + b"/x.asm", "1"], 3,
             (b"vantorel-cli: cannot write 'missing", b"/x.asm': ")),
        ]
        cases = [(args(word), code, before + escaped + after)
                 for word, escaped in words for args, code, (before, after) in kinds]
        self.assertEqual(shown(b"".join(word for word, _ in words)),
                         b"".join(escaped for _, escaped in words))
        with tempfile.TemporaryDirectory() as folder:
            with ThreadPoolExecutor(max_workers=2 * (os.cpu_count() or 1)) as pool:
                results = list(pool.map(lambda case: run(*case[0], cwd=folder), cases))
            self.assertEqual(os.listdir(folder), [])
        for (args, code, expected), r in zip(cases, results):
            with self.subTest(args=args):
                self.assertEqual((r.returncode, r.stdout), (code, b""))
                self.assertTrue(r.stderr.startswith(expected), r.stderr)
                if code != 3:
                    self.assertEqual(r.stderr, expected)

    def test_version_and_help(self):
        for args in (["-V"], ["--version"], ["11059200", "-V", "--bogus"]):
            r = run(*args)
            self.assertEqual((r.returncode, r.stdout, r.stderr),
                             (0, f"vantorel-cli {VERSION}\n".encode(), b""))
        for args in (["--help"], ["-h"], ["-x", "1", "-h"]):
            r = run(*args)
            self.assertEqual((r.returncode, r.stderr), (0, b""))
            lines = r.stdout.decode().splitlines()
            self.assertLessEqual(max(map(len, lines)), 80)
            for word in ["CRYSTAL", "-o, --output FILE", "--crlf", "--baud[=LIST]",
                         "--crystals-for=LIST", "--json", "--strict", "-h, --help",
                         "-V, --version", "hard links", "Examples:", "4 --strict",
                         "the remedy for each speed that is not ok"]:
                self.assertIn(word, r.stdout.decode())
            self.assertEqual(lines[-1],
                             "  vantorel-cli --strict --speeds=9600,19200 -o serinit.asm 11059200")


if __name__ == "__main__":
    unittest.main(failfast=os.environ.get("VANTOREL_FAIL_FAST") == "1")
