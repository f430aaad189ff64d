#!/usr/bin/env python3
"""Writes textio/jis_symbols_table.inc: the Shift_JIS and EUC-JP bytes of the
symbols (the characters that are not kanji) of code page 932, as glibc's iconv
converts them. Run it from the top of the repository on a glibc system:

    python3 tools/make_jis_symbols.py > textio/jis_symbols_table.inc

The table is committed; the program never runs iconv. A unit test checks the
committed table against iconv(3) again, so a hand edit or an iconv that
disagrees shows up there.
"""

import ctypes
import ctypes.util
import sys
from collections import defaultdict

SHIFT_JIS = "CP932"
EUC_JP = "EUC-JP-MS"

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_void_p),
                                           ctypes.POINTER(ctypes.c_size_t)] * 2
ICONV_FAILED = ctypes.c_size_t(-1).value


_descriptors = {}


def convert(source, target, data):
    """`data` converted by iconv as one whole text, or None when iconv refuses
    any of it (an invalid or unassigned code, a character the target lacks)."""
    cd = _descriptors.get((source, target))
    if cd is None:
        cd = libc.iconv_open(target.encode(), source.encode())
        if cd is None or cd == ICONV_FAILED:
            sys.exit(f"make_jis_symbols: iconv cannot convert {source} to {target}")
        _descriptors[(source, target)] = cd
    # Back to the initial state, whatever a refused text left behind.
    libc.iconv(cd, None, None, None, None)
    into = ctypes.create_string_buffer(data, len(data))
    out = ctypes.create_string_buffer(16)
    in_at = ctypes.c_void_p(ctypes.addressof(into))
    out_at = ctypes.c_void_p(ctypes.addressof(out))
    in_left = ctypes.c_size_t(len(data))
    out_left = ctypes.c_size_t(len(out))
    if libc.iconv(cd, ctypes.byref(in_at), ctypes.byref(in_left), ctypes.byref(out_at),
                  ctypes.byref(out_left)) == ICONV_FAILED or in_left.value:
        return None
    # The shift back to the initial state, which these encodings never need,
    # and a last check that nothing was held back.
    if libc.iconv(cd, None, None, ctypes.byref(out_at), ctypes.byref(out_left)) == ICONV_FAILED:
        return None
    return out.raw[:len(out) - out_left.value]


def decode(encoding, code):
    """The one character that the bytes `code` stand for, or None."""
    text = convert(encoding, "UTF-32BE", code)
    if text is None or len(text) != 4:
        return None
    return int.from_bytes(text, "big")


def encode(encoding, character):
    return convert("UTF-32BE", encoding, character.to_bytes(4, "big"))


def double_byte(leads, trails):
    return [bytes([lead, trail]) for lead in leads for trail in trails]


SJIS_TRAILS = [t for t in range(0x40, 0xFD) if t != 0x7F]
EUC_BYTES = range(0xA1, 0xFF)

# What the table covers, as code page 932 codes: JIS X 0208 rows 1 to 8 (leads
# 81 to 84, two rows a lead), the NEC special characters of row 13 (lead 87),
# the halfwidth katakana (one byte, A1 to DF), and the IBM extension's non-kanji
# (FA40 to FA5B; the NEC-selected copies at EEEF to EEFC decode to the same
# characters and give no new ones).
SJIS_SCOPE = (double_byte(range(0x81, 0x85), SJIS_TRAILS) + double_byte([0x87], SJIS_TRAILS) +
              [bytes([b]) for b in range(0xA1, 0xE0)] +
              double_byte([0xFA], range(0x40, 0x5C)) + double_byte([0xEE], range(0xEF, 0xFD)))
# The same rows in EUC-JP, to see that eucJP-ms has no symbol there that code
# page 932 lacks.
EUC_SCOPE = (double_byte(range(0xA1, 0xA9), EUC_BYTES) + double_byte([0xAD], EUC_BYTES) +
             double_byte([0x8E], range(0xA1, 0xE0)))


def main():
    characters = set()
    for code in SJIS_SCOPE:
        character = decode(SHIFT_JIS, code)
        if character is not None:
            characters.add(character)
    for code in EUC_SCOPE:
        character = decode(EUC_JP, code)
        if character is not None and character not in characters:
            sys.exit(f"make_jis_symbols: {EUC_JP} {code.hex()} is U+{character:04X}, "
                     f"which {SHIFT_JIS} does not give in these rows")

    # The twins: two characters that an encoder sends to one code, because
    # code page 932 and the JIS mappings chose different characters for it.
    # Found by encoding every character of the Basic Multilingual Plane past
    # ASCII (whose 5C and 7E some encoders also give to ¥ and ‾: code page 932
    # holds ASCII there, and so do these texts).
    by_bytes = defaultdict(set)
    for character in range(0x80, 0x10000):
        if 0xD800 <= character <= 0xDFFF:
            continue
        for encoding in (SHIFT_JIS, EUC_JP):
            code = encode(encoding, character)
            if code is not None:
                by_bytes[(encoding, code)].add(character)
    twins = {}
    for (encoding, code), group in sorted(by_bytes.items()):
        if len(group) == 1 or not group & characters:
            continue
        if len(group) != 2:
            sys.exit(f"make_jis_symbols: {encoding} {code.hex()} stands for "
                     f"{sorted(hex(c) for c in group)}: more than a pair")
        first, second = sorted(group)
        if twins.get(first, second) != second or twins.get(second, first) != first:
            sys.exit(f"make_jis_symbols: U+{first:04X} and U+{second:04X} pair differently")
        twins[first], twins[second] = second, first
    characters |= set(twins)

    rows = []
    for character in sorted(characters):
        twin = twins.get(character)
        entry = [character]
        for encoding in (SHIFT_JIS, EUC_JP):
            code = encode(encoding, character)
            if code is None and twin is not None:
                code = encode(encoding, twin)
            if code is None:
                sys.exit(f"make_jis_symbols: {encoding} has no code for U+{character:04X}")
            entry.append(code)
        rows.append(entry)

    out = sys.stdout
    out.write("// Generated by tools/make_jis_symbols.py from glibc's iconv (CP932 and\n"
              "// EUC-JP-MS). Do not edit: run the script again.\n"
              "//\n"
              "// Each symbol: its code point, its Shift_JIS bytes (code page 932) and its\n"
              "// EUC-JP bytes (eucJP-ms), each written as one number, most significant\n"
              "// byte first. In code point order, for a binary search.\n"
              "constexpr JisSymbol JisSymbols[] = {\n")
    for character, sjis, euc in rows:
        note = chr(character)
        if character in twins:
            note += f"  twin of U+{twins[character]:04X} {chr(twins[character])}"
        out.write(f"    {{0x{character:04X}, 0x{sjis.hex().upper()}, "
                  f"0x{euc.hex().upper()}}},  // {note}\n")
    out.write("};\n\n"
              "// The twins, each pair once, the lower code point first.\n"
              "constexpr JisTwin JisTwins[] = {\n")
    for first, second in sorted(twins.items()):
        if first < second:
            out.write(f"    {{0x{first:04X}, 0x{second:04X}}},  // {chr(first)} {chr(second)}\n")
    out.write("};\n")


if __name__ == "__main__":
    main()
