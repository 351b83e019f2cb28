#!/usr/bin/env python3
"""Doxygen input filter: reads a header whose comments are plain // comments and gives Doxygen
the same text with those comments as documentation: the leading block describes the file, a
comment on lines of its own documents what follows, a comment after code documents that code."""
import re
import sys

# <Name> in a comment is a placeholder, not an HTML tag.
PLACEHOLDER = re.compile(r"<([A-Z][A-Za-z0-9_]*)>")
OWN_LINE = re.compile(r"^(\s*)//(?!/)\s?(.*)$")
AFTER_CODE = re.compile(r"^(.*\S.*?)\s+//(?!/)\s?(.*)$")


def text(comment):
    return PLACEHOLDER.sub(r"\\<\1\\>", comment)


def filtered(lines):
    out = []
    leading = True
    for line in lines:
        own = OWN_LINE.match(line)
        if leading and own:
            if not out:
                out.append("/// @file\n")
            out.append(f"/// {text(own.group(2))}\n")
            continue
        if leading and not line.strip():
            out.append("\n")
            continue
        leading = False
        if own:
            out.append(f"{own.group(1)}/// {text(own.group(2))}\n")
            continue
        after = AFTER_CODE.match(line.rstrip("\n"))
        if after and '"' not in after.group(1) and "\\" not in line:
            out.append(f"{after.group(1)} ///< {text(after.group(2))}\n")
            continue
        out.append(line)
    return out


with open(sys.argv[1], encoding="utf-8") as f:
    sys.stdout.write("".join(filtered(f.readlines())))
