"""Assembling, linking and running 8051 programs with sdcc's sdas8051 and
sdld and ucsim's s51, and reading what s51 prints at each breakpoint."""

import os
import re
import shutil
import subprocess
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
RUNTIME = HERE / "runtime.s"

# Addresses of the special function registers read after each stop.
SFR = {"SP": 0x81, "DPL": 0x82, "DPH": 0x83, "PCON": 0x87, "TCON": 0x88, "TMOD": 0x89, "TL1": 0x8B, "TH1": 0x8D,
       "SCON": 0x98, "ACC": 0xE0, "B": 0xF0}
_SFR_NAMES = {address: name for name, address in SFR.items()}


class ToolError(Exception):
    pass


def require_tools() -> None:
    """Raises when sdas8051, sdld or s51 is not installed: a suite that
    cannot run must not pass."""
    missing = [tool for tool in ("sdas8051", "sdld", "s51") if shutil.which(tool) is None]
    if missing:
        raise RuntimeError("not installed: " + ", ".join(missing)
                           + " (scripts/install-deps.sh test installs them)")


def _checked(args, cwd) -> None:
    r = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       timeout=60)
    # sdas8051 reports some errors on its output with exit code 0.
    if r.returncode != 0 or r.stdout.strip():
        raise ToolError(f"{' '.join(map(str, args))} (exit {r.returncode}):\n"
                        + r.stdout.decode(errors="replace"))


def build(folder: Path, modules: dict) -> dict:
    """Assembles each module (name: sdas8051 source) in `folder`, links them
    in the given order with the code from address 0, and returns the global
    symbols' addresses from the map. The image is folder/prog.ihx."""
    folder.mkdir(parents=True, exist_ok=True)
    for name, source in modules.items():
        (folder / f"{name}.s").write_text(source)
        _checked(["sdas8051", "-plosgff", f"{name}.s"], folder)
    # -w: the wide map, which does not cut names at 9 characters.
    _checked(["sdld", "-n", "-m", "-w", "-i", "-b", "CSEG=0x0000", "prog.ihx",
              *[f"{name}.rel" for name in modules]], folder)
    symbols = {}
    for line in (folder / "prog.map").read_text().splitlines():
        m = re.match(r"\s*[A-Z]?:?\s*([0-9A-F]{8})\s+(\w+)\s+\w+\s*$", line)
        if m:
            symbols[m[2]] = int(m[1], 16)
    return symbols


@dataclass
class Stop:
    """What s51 showed at one breakpoint."""
    pc: int
    registers: list                 # R0..R7 of the current bank
    sfr: dict = field(default_factory=dict)
    clocks: int = -1                # oscillator clocks since the start


_STOP = re.compile(r"^Stop at 0x([0-9a-fA-F]+): \(\d+\) Breakpoint")
_REGISTERS = re.compile(r"^\s+((?:[0-9a-f]{2} ){7}[0-9a-f]{2})\s*$")
# "0xe0 ACC:   0b00010010 0x12 ..." for a named register, "0x82   00 ." for
# one that s51 shows without a name.
_SFR_LINE = re.compile(r"^0x([0-9a-f]{2}) (?:\w+:\s+0b[01]{8} 0x([0-9a-f]{2})|\s+([0-9a-f]{2}) )")
_CLOCKS = re.compile(r'^timer #1\("time"\) ON [0-9.]+ sec \((\d+) clks\)')


def run(image: Path, crystal_hz: int, script: list, timeout: float = 120) -> list:
    """Runs s51 on `image` at `crystal_hz` with the commands of `script` and
    returns its stops in order, each with the registers R0..R7 and whatever
    `get sfr` and `timer get 1` printed after it."""
    # A script read with -C runs one command after the other; one piped to
    # the console would have its echo interleaved with the output.
    commands = [f'file "{image}"', *script, "quit"]
    script_file = image.with_suffix(".cmd")
    script_file.write_text("\n".join(commands) + "\n")
    try:
        r = subprocess.run(["s51", "-t", "8051", "-X", str(crystal_hz), "-b", "-C", str(script_file)],
                           stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           timeout=timeout, env={**os.environ, "LC_ALL": "C"})
    except subprocess.TimeoutExpired as e:
        raise ToolError(f"s51 did not finish in {timeout} s: a breakpoint was missed") from e
    if r.returncode != 0:
        raise ToolError(f"s51 exit {r.returncode}:\n{r.stderr}")
    stops = []
    expect_registers = False
    for line in r.stdout.splitlines():
        m = _STOP.match(line)
        if m:
            stops.append(Stop(int(m[1], 16), []))
            continue
        if not stops:
            continue
        stop = stops[-1]
        if line.strip().startswith("R0 R1 R2"):
            expect_registers = True
            continue
        if expect_registers:
            m = _REGISTERS.match(line)
            if not m:
                raise ToolError(f"s51's registers not understood: {line!r}")
            stop.registers = [int(b, 16) for b in m[1].split()]
            expect_registers = False
            continue
        m = _SFR_LINE.match(line)
        if m and int(m[1], 16) in _SFR_NAMES:
            stop.sfr[_SFR_NAMES[int(m[1], 16)]] = int(m[2] or m[3], 16)
            continue
        m = _CLOCKS.match(line)
        if m:
            stop.clocks = int(m[1])
    return stops


def read_after_stop(*names) -> str:
    return "get sfr " + " ".join(f"0x{SFR[n]:02x}" for n in names)
