"""The run-time helpers that serinit calls (runtime.s), on the simulator,
against exact arithmetic: a table of edge cases and random operands for
each. Everything built on them is trusted only after these pass."""

import random
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import sim8051  # noqa: E402

HARNESS = """
        .module harness
        .area   CSEG (CODE)
        .globl  Q_auto0, Q_div, Q_neg, h_set, h_got
; R2 chooses the helper; the script sets the operands at h_set and reads
; the results at h_got.
        mov     sp,#0x5f
h_set:  nop
        cjne    r2,#1,h_neg
        lcall   Q_div
        sjmp    h_got
h_neg:  cjne    r2,#2,h_auto0
        lcall   Q_neg
        sjmp    h_got
h_auto0:
        lcall   Q_auto0
h_got:  nop
        sjmp    h_set
"""
DIV, NEG, AUTO0 = 1, 2, 3


def div_cases():
    edges = [(0, 1), (1, 1), (65535, 1), (65535, 65535), (65534, 65535), (1, 65535),
             (32768, 1), (65535, 2), (65535, 256), (65535, 255), (65535, 257),
             (0x8000, 0x8000), (0x8000, 0x8001), (0x8001, 0x8000), (0xFFFF, 0x8000),
             (0xFFFE, 0x7FFF), (0x7FFF, 0xFFFF), (28800, 9600), (28800, 19200),
             (20864, 300), (64536, 300), (25600, 100), (25700, 100), (65535, 65534)]
    rng = random.Random(8051)
    randoms = [(rng.randrange(65536), rng.randrange(1, 65536)) for _ in range(150)]
    randoms += [(rng.randrange(65536), rng.randrange(1, 256)) for _ in range(50)]
    return edges + randoms


def neg_cases():
    rng = random.Random(384)
    return [0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF] + [
        rng.randrange(65536) for _ in range(60)]


def auto0_cases():
    # (SP before the call, R0, A); the stack stays inside the 128 bytes.
    rng = random.Random(5)
    edges = [(0x08, 0xFB, 0x00), (0x2F, 0xFB, 0x55), (0x7D, 0xFB, 0xFF), (0x7D, 0x80, 0x12),
             (0x40, 0x00, 0xA5), (0x10, 0xFF, 0x01)]
    return edges + [(rng.randrange(0x08, 0x7E), rng.randrange(256), rng.randrange(256))
                    for _ in range(60)]


class RuntimeHelpers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        sim8051.require_tools()
        cls.folder = tempfile.TemporaryDirectory()
        folder = Path(cls.folder.name)
        cls.symbols = sim8051.build(folder, {"harness": HARNESS,
                                             "runtime": sim8051.RUNTIME.read_text()})
        cls.image = folder / "prog.ihx"

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def call(self, setups):
        """Runs one call a setup (a list of s51 commands, R2 among them) and
        returns the stops at h_got."""
        script = [f"break 0x{self.symbols['h_set']:04x}", f"break 0x{self.symbols['h_got']:04x}"]
        reads = sim8051.read_after_stop("ACC", "B", "SP", "DPL", "DPH")
        for setup in setups:
            script += ["run", *setup, "run", reads]
        stops = sim8051.run(self.image, 12000000, script)
        got = [s for s in stops if s.pc == self.symbols["h_got"]]
        self.assertEqual(len(got), len(setups))
        return got

    def test_div_is_unsigned_16_bit_division(self):
        cases = div_cases()
        setups = []
        for dividend, divisor in cases:
            # R3 and R4 hold the divisor; R5 to R7 and DPTR are seeded to see
            # that they are kept.
            setups.append([f"set mem iram 2 {DIV} {divisor & 0xFF} {divisor >> 8} 0x5a 0xa5 0x3c",
                           f"set mem sfr 0xe0 {dividend & 0xFF}",
                           f"set mem sfr 0xf0 {dividend >> 8}",
                           "set mem sfr 0x82 0x34 0x12"])
        for (dividend, divisor), stop in zip(cases, self.call(setups)):
            with self.subTest(dividend=dividend, divisor=divisor):
                quotient = stop.sfr["B"] << 8 | stop.sfr["ACC"]
                self.assertEqual(quotient, dividend // divisor)
                self.assertEqual(stop.registers[3:8],
                                 [divisor & 0xFF, divisor >> 8, 0x5A, 0xA5, 0x3C])
                self.assertEqual((stop.sfr["DPL"], stop.sfr["DPH"], stop.sfr["SP"]),
                                 (0x34, 0x12, 0x5F))

    def test_neg_is_16_bit_twos_complement(self):
        cases = neg_cases()
        setups = [[f"set mem iram 2 {NEG} 0x11 0x22",
                   f"set mem sfr 0xe0 {value & 0xFF}", f"set mem sfr 0xf0 {value >> 8}"]
                  for value in cases]
        for value, stop in zip(cases, self.call(setups)):
            with self.subTest(value=value):
                self.assertEqual(stop.sfr["B"] << 8 | stop.sfr["ACC"], -value % 65536)
                self.assertEqual(stop.registers[3:5], [0x11, 0x22])

    def test_auto0_adds_the_stack_pointer_it_sees(self):
        cases = auto0_cases()
        setups = [[f"set mem iram 0 {r0}", f"set mem iram 2 {AUTO0}",
                   f"set mem sfr 0xe0 {a}", f"set mem sfr 0x81 {sp}"] for sp, r0, a in cases]
        for (sp, r0, a), stop in zip(cases, self.call(setups)):
            with self.subTest(sp=sp, r0=r0):
                # Inside the helper its return address is on the stack: SP + 2.
                self.assertEqual(stop.registers[0], (r0 + sp + 2) % 256)
                self.assertEqual((stop.sfr["ACC"], stop.sfr["SP"]), (a, sp))


if __name__ == "__main__":
    unittest.main()
