"""Carries the serinit listing over from the toolchain's assembler syntax to
sdas8051's, line for line: every instruction as written, only the spelling
of comments, labels, operands and symbol names changed. Anything it does not
know is refused, so that a listing it accepts is assembled as it stands.

    python3 translate_listing.py < serinit.asm > serinit.s
"""

import re
import sys

# The instructions and their operand counts this translator knows.
MNEMONICS = {"MOV": 2, "INC": 1, "LCALL": 1, "RET": 0}
REGISTERS = {"A", "B", *(f"R{i}" for i in range(8))}
# The 8051's special function registers, which sdas8051 knows by name.
SFRS = {"P0", "SP", "DPL", "DPH", "PCON", "TCON", "TMOD", "TL0", "TL1", "TH0", "TH1", "P1",
        "SCON", "SBUF", "P2", "IE", "P3", "IP", "PSW", "ACC"}

_LINE = re.compile(r"(?P<label>[A-Za-z_?][A-Za-z0-9_?]*)?[ ]+(?P<mnemonic>[A-Z]+)"
                   r"(?:[ ]+(?P<operands>[^ ]+))?")
_SYMBOL = re.compile(r"\?[A-Za-z][A-Za-z0-9_]*")
_NUMBER = re.compile(r"-?[0-9]+|%[01]+|\$[0-9A-Fa-f]+")


class Refused(ValueError):
    pass


def _number(text: str) -> str:
    if not _NUMBER.fullmatch(text):
        raise Refused(f"not a number: {text!r}")
    if text.startswith("%"):
        return "0b" + text[1:]
    if text.startswith("$"):
        return "0x" + text[1:]
    return text


def _symbol(text: str, externals: list) -> str:
    if not _SYMBOL.fullmatch(text):
        raise Refused(f"not a symbol: {text!r}")
    name = "Q_" + text[1:]
    if name not in externals:
        externals.append(name)
    return name


def _operand(text: str, externals: list) -> str:
    if text in REGISTERS or text in SFRS:
        return text
    if text in ("[R0]", "[R1]"):
        return "@" + text[1:-1]
    # "#=value" is the high byte of a 16-bit value, "#value" its low byte;
    # sdas8051 wants the byte said explicitly.
    if text.startswith("#="):
        return f"#>({_number(text[2:])})"
    if text.startswith("#"):
        return f"#<({_number(text[1:])})"
    return _symbol(text, externals)


def translate(listing: str) -> str:
    """The sdas8051 source of `listing`: a module header, then one line for
    each of the listing's lines. Raises Refused on anything unknown."""
    externals, labels, body = [], [], []
    for number, line in enumerate(listing.splitlines(), 1):
        try:
            if line.startswith("*"):
                body.append(";" + line[1:])
                continue
            m = _LINE.fullmatch(line)
            if not m:
                raise Refused("not a label, an instruction and its operands")
            mnemonic = m["mnemonic"]
            if mnemonic not in MNEMONICS:
                raise Refused(f"unknown instruction {mnemonic}")
            operands = m["operands"].split(",") if m["operands"] else []
            if len(operands) != MNEMONICS[mnemonic]:
                raise Refused(f"{mnemonic} with {len(operands)} operands")
            label = ""
            if m["label"]:
                if "?" in m["label"]:
                    raise Refused(f"a label with '?': {m['label']}")
                labels.append(m["label"])
                label = m["label"] + ": "
            text = f"{label:<8}{mnemonic:<8}{','.join(_operand(o, externals) for o in operands)}"
            body.append(text.rstrip())
        except Refused as e:
            raise Refused(f"line {number}: {e}: {line!r}") from None
    head = ["        .module serinit", "        .area   CSEG (CODE)"]
    head += [f"        .globl  {name}" for name in labels + externals]
    return "\n".join(head + body) + "\n"


if __name__ == "__main__":
    try:
        sys.stdout.write(translate(sys.stdin.read()))
    except Refused as e:
        sys.exit(f"translate_listing: {e}")
