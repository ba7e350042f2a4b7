"""Runs the built vantorel-cli as a build script would and checks its bytes,
messages and exit codes. The program's path comes in VANTOREL_CLI."""

import json
import os
import random
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import serinit_model as model  # noqa: E402

CLI = os.environ.get("VANTOREL_CLI", "vantorel-cli")
GOLDEN = Path(__file__).resolve().parent.parent / "golden"


def run(*args, **kwargs):
    return subprocess.run([CLI, *args], capture_output=True, timeout=30, **kwargs)


def expected_conversion_error(text: bytes) -> bytes:
    return b"vantorel-cli: " + model.message(text) + b".\n"


class Listing(unittest.TestCase):
    def test_golden_bytes_lf_and_crlf(self):
        golden = (GOLDEN / "serinit_11059200.asm").read_bytes()
        for args, expected in [
            (["11059200"], golden),
            (["--crlf", "11059200"], golden.replace(b"\n", b"\r\n")),
            (["11059200", "--crlf"], golden.replace(b"\n", b"\r\n")),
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
            (["+0x10"], b"+0x10"),
            (["2147483648"], b"2147483648"),
            (["$100000000"], b"$100000000"),
            (["\u0e01".encode()], "\u0e01".encode()),
            (["--", "--baud"], b"--baud"),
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
        for text in texts:
            value = model.parse_crystal(text)
            r = run("--", text)
            if value is None:
                expected = (1, b"", expected_conversion_error(text))
            else:
                expected = (0, b"".join(line + b"\n" for line in model.listing(value)), b"")
            self.assertEqual((r.returncode, r.stdout, r.stderr), expected, text)


class Output(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.folder = Path(self.dir.name)
        self.target = self.folder / "serinit.asm"

    def tearDown(self):
        self.dir.cleanup()

    def entries(self):
        return sorted(p.name for p in self.folder.iterdir())

    def test_writes_and_replaces(self):
        self.target.write_bytes(b"old contents\n")
        os.chmod(self.target, 0o640)
        r = run("-o", str(self.target), "11059200")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"")
        self.assertEqual(self.target.read_bytes(), (GOLDEN / "serinit_11059200.asm").read_bytes())
        self.assertEqual(self.target.stat().st_mode & 0o777, 0o640)
        r = run("--output", str(self.target), "--crlf", "-800")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"MOV     B,#=-2\r\n", self.target.read_bytes())
        self.assertEqual(self.entries(), ["serinit.asm"])

    def test_failures_leave_the_old_file_and_no_temporary(self):
        self.target.write_bytes(b"old contents\n")
        (self.folder / "a-folder").mkdir()
        (self.folder / "a-file").write_bytes(b"")
        cases = [
            (["-o", str(self.target), "12ab"], 1, None),
            (["-o", str(self.target), "--baud=0", "1"], 2, None),
            (["-o", str(self.folder / "a-folder"), "768"], 3, "a-folder"),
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
                    self.assertTrue(r.stderr.startswith(b"vantorel-cli: cannot write '"))
                self.assertEqual(self.target.read_bytes(), b"old contents\n")
                self.assertEqual(self.entries(), ["a-file", "a-folder", "serinit.asm"])
        self.assertEqual(list((self.folder / "a-folder").iterdir()), [])

    @unittest.skipIf(os.geteuid() == 0, "root writes into read-only folders")
    def test_read_only_folder(self):
        self.target.write_bytes(b"old contents\n")
        os.chmod(self.folder, 0o555)
        try:
            r = run("-o", str(self.target), "768")
            self.assertEqual(r.returncode, 3)
            self.assertIn(b"Permission denied", r.stderr)
            self.assertEqual(self.target.read_bytes(), b"old contents\n")
        finally:
            os.chmod(self.folder, 0o755)


def report_rows(stdout: bytes) -> dict:
    rows = {}
    for line in stdout.decode().splitlines()[2:]:
        fields = line.split()
        rows[int(fields[0])] = fields
    return rows


class BaudReport(unittest.TestCase):
    def test_examples(self):
        # speed: (divisor, TH1 as shown, error, status)
        cases = {
            "11059200": {9600: ["3", "FD", "(-3)", "0.00%", "ok"],
                         19200: ["1", "FF", "(-1)", "+50.00%", "off"],
                         38400: ["0", "00", "(0)", None, "unreachable"],
                         57600: ["0", "00", "(0)", None, "unreachable"]},
            "12000000": {9600: ["3", "FD", "(-3)", "+8.51%", "off"],
                         2400: ["13", "F3", "(-13)", "+0.16%", "ok"]},
        }
        for crystal, expected in cases.items():
            r = run("--baud", crystal)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stderr, b"")
            rows = report_rows(r.stdout)
            self.assertEqual(sorted(rows), [300, 600, 1200, 2400, 4800, 9600, 14400, 19200,
                                            28800, 38400, 57600])
            for speed, (n, th1, neg, error, status) in expected.items():
                with self.subTest(crystal=crystal, speed=speed):
                    fields = rows[speed]
                    self.assertEqual(fields[1:4], [n, th1, neg])
                    if error is not None:
                        self.assertEqual(fields[5], error)
                    self.assertEqual(fields[-1], status)

    def test_constant_beyond_16_bits_warns(self):
        for crystal in ["33000000", "-800"]:
            with self.subTest(crystal=crystal):
                r = run("--baud", crystal)
                self.assertEqual(r.returncode, 0)
                self.assertIn(b"warning", r.stderr)
                self.assertIn(str(model.constant(int(crystal))).encode(), r.stderr)
                self.assertIn(b"16 bits", r.stderr)
                self.assertTrue(all(f[-1] == "unreliable"
                                    for f in report_rows(r.stdout).values()))

    def test_json_shape_and_figures(self):
        r = run("--baud=9600,19200,300", "--json", "11059200")
        self.assertEqual(r.returncode, 0, r.stderr)
        report = json.loads(r.stdout)
        self.assertEqual(list(report), ["crystal", "constant", "constant_fits_16_bits", "speeds"])
        self.assertEqual(report["crystal"], 11059200)
        self.assertEqual(report["constant"], 28800)
        self.assertIs(report["constant_fits_16_bits"], True)
        self.assertEqual([s["speed"] for s in report["speeds"]], [9600, 19200, 300])
        for entry in report["speeds"]:
            self.assertEqual(list(entry),
                             ["speed", "divisor", "th1", "actual", "error_percent", "status"])
        self.assertEqual(report["speeds"][1]["th1"], 255)
        self.assertEqual(report["speeds"][1]["error_percent"], 50.0)

    def test_agrees_with_the_model_on_random_crystals(self):
        rng = random.Random(8051)
        crystals = [rng.randint(1, 25_165_440) for _ in range(150)]
        crystals += [rng.randint(-2**31, 2**31 - 1) for _ in range(30)]
        crystals += [0, 383, 384, 98303, 98304, 25165439, 25165440, 25165824]
        for crystal in crystals:
            speeds = sorted({rng.randint(1, 65535) for _ in range(4)} | {9600, 115200 // 2})
            r = run("--baud=" + ",".join(map(str, speeds)), "--json", "--", str(crystal))
            self.assertEqual(r.returncode, 0, r.stderr)
            report = json.loads(r.stdout)
            self.assertEqual(report["constant"], model.constant(crystal))
            self.assertEqual(report["constant_fits_16_bits"], 0 <= model.constant(crystal) <= 65535)
            for got, speed in zip(report["speeds"], speeds):
                want = model.speed_figures(crystal, speed)
                with self.subTest(crystal=crystal, speed=speed):
                    self.assertAlmostEqual(got.pop("actual"), want.pop("actual"), places=6)
                    self.assertEqual(got, want)


class Usage(unittest.TestCase):
    def test_usage_errors(self):
        for args in [
            [],
            ["1", "2"],
            ["--bogus", "1"],
            ["--baud=0", "1"],
            ["--baud=65536", "1"],
            ["--baud=9600,", "1"],
            ["--baud=", "1"],
            ["--baud=96x", "1"],
            ["--json", "1"],
            ["--crlf", "--baud", "1"],
            ["-o"],
        ]:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertEqual(r.stdout, b"")
                self.assertTrue(r.stderr.startswith(b"vantorel-cli: "), r.stderr)

    def test_version_and_help(self):
        for flag in ["-V", "--version"]:
            r = run(flag)
            self.assertEqual((r.returncode, r.stdout), (0, b"vantorel-cli 1.0.0.0\n"))
        r = run("--help")
        self.assertEqual(r.returncode, 0)
        for word in [b"CRYSTAL", b"--baud", b"--json", b"--crlf", b"--output"]:
            self.assertIn(word, r.stdout)


if __name__ == "__main__":
    unittest.main()
