"""Compiles the Windows version record with MinGW's windres and checks the
compiled resource: language block, translation, version numbers, and that
the UTF-8 texts arrived intact (the code page pragma is honoured)."""

import struct
import subprocess
import sys
import tempfile
from pathlib import Path

rc = Path(sys.argv[1])
version = sys.argv[2]  # the project's, as "1.0.0.0"
windres = sys.argv[3] if len(sys.argv) > 3 else "x86_64-w64-mingw32-windres"
parts = [int(p) for p in version.split(".")]

with tempfile.TemporaryDirectory() as scratch:
    res = Path(scratch) / "vantorel.res"
    subprocess.run([windres, "--preprocessor=cpp", "-O", "res", "-i", str(rc), "-o", str(res)],
                   check=True)
    data = res.read_bytes()

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def utf16(text):
    return text.encode("utf-16-le")


expect(utf16("041E036A") in data, 'string block "041E036A"')
expect(utf16("Translation") in data and struct.pack("<HH", 0x041E, 874) in data,
       "translation 0x041E, 874")
fixed = data.find(struct.pack("<I", 0xFEEF04BD))
expect(fixed >= 0, "VS_FIXEDFILEINFO")
if fixed >= 0:
    fields = struct.unpack_from("<6I", data, fixed)
    packed = (parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])
    expect(fields[2:4] == packed, f"FILEVERSION {version}")
    expect(fields[4:6] == packed, f"PRODUCTVERSION {version}")
for key, value in [("FileVersion", version), ("ProductVersion", version),
                   ("ProductName", "Vantorel")]:
    expect(utf16(key) in data and utf16(value) in data, f"{key} {value}")
# A text read in the wrong code page comes out as mojibake, not Thai.
expect(utf16("ตัวสร้างรหัส serinit") in data, "Thai FileDescription intact")

if failures:
    print("version record: missing or wrong: " + "; ".join(failures), file=sys.stderr)
    sys.exit(1)
print("version record: ok")
