#!/usr/bin/env python3
"""Writes a C++ source that compiles files in as byte arrays and lists them for CompiledFiles()
(assets/embedded_files.h), in the order given. For toolchains whose assembler has no .incbin (the
browser build's).

Usage: embed_files.py OUT.cpp FILE...
"""
import os
import sys


def literal(data):
    """The bytes as adjacent string literals of octal escapes, 64 bytes a line."""
    lines = []
    for at in range(0, len(data), 64):
        lines.append('    "' + "".join("\\%03o" % b for b in data[at:at + 64]) + '"')
    return "\n".join(lines) if lines else '    ""'


def main():
    out, paths = sys.argv[1], sys.argv[2:]
    parts = ["// Written by cmake/embed_files.py; not to be edited.",
             "#include <array>", "", '#include "assets/embedded_files.h"', "", "namespace {"]
    entries = []
    for i, path in enumerate(paths):
        with open(path, "rb") as f:
            data = f.read()
        # One more byte for the literal's terminating zero, which is not part of the file.
        parts.append("alignas(16) const char file%d[%d] =\n%s;" % (i, len(data) + 1, literal(data)))
        entries.append('      CompiledFile{"%s", reinterpret_cast<const uint8_t*>(file%d), %d},'
                       % (os.path.basename(path), i, len(data)))
    parts += ["}  // namespace", "",
              "std::span<const CompiledFile> CompiledFiles() {",
              "  static const std::array<CompiledFile, %d> files = {" % len(paths)]
    parts += entries
    parts += ["  };", "  return files;", "}", ""]
    text = "\n".join(parts)
    # Written only when changed, so an unchanged table is not compiled again.
    if os.path.exists(out):
        with open(out) as f:
            if f.read() == text:
                return
    with open(out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
