#!/usr/bin/env python3
"""Writes a C++ source that embeds files as a name -> bytes table.

The bytes are pulled in by the assembler (.incbin), so large scripts and
images cost no compile time.
"""
import os
import sys


def main():
    listing, out = sys.argv[1], sys.argv[2]
    entries = []
    with open(listing, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            name, path = line.split("=", 1)
            entries.append((name, os.path.abspath(path)))
    names = [n for n, _ in entries]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        sys.exit("duplicate resource names: " + ", ".join(sorted(dup)))
    entries.sort()
    lines = ['#include "platform/rtl/EmbeddedTable.h"', "", "namespace qor::detail {"]
    for i, (name, path) in enumerate(entries):
        p = path.replace("\\", "\\\\").replace('"', '\\"')
        lines.append(
            f'__asm__(".section .rodata\\n.balign 16\\nqor_res_{i}_begin:\\n'
            f'.incbin \\"{p}\\"\\nqor_res_{i}_end:\\n.byte 0\\n.previous\\n");'
        )
        lines.append(f'extern "C" const unsigned char qor_res_{i}_begin[];')
        lines.append(f'extern "C" const unsigned char qor_res_{i}_end[];')
    lines.append("")
    lines.append("static const EmbeddedResource kTable[] = {")
    for i, (name, _) in enumerate(entries):
        lines.append(f'    {{"{name}", qor_res_{i}_begin, qor_res_{i}_end}},')
    if not entries:
        lines.append('    {"", nullptr, nullptr},')
    lines.append("};")
    lines.append("")
    lines.append("const EmbeddedResource* EmbeddedResources(std::size_t& count) {")
    lines.append(f"    count = {len(entries)};")
    lines.append("    return kTable;")
    lines.append("}")
    lines.append("}  // namespace qor::detail")
    text = "\n".join(lines) + "\n"
    old = None
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        os.utime(out)


if __name__ == "__main__":
    main()
