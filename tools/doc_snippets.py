#!/usr/bin/env python3
"""Writes the C++ blocks of a Markdown guide out as source files to compile.

usage: doc_snippets.py GUIDE.md OUT_DIR

Every ```cpp block must follow a line "<!-- snippet: KIND -->":
  statements   the block is a function body, with `host` (QObject*) and
               `status` (QLabel*) in scope: one file of its own;
  any other    a group name: the blocks of one group, in their order, make
               one source file (so a later block may use an earlier one's
               classes).
A ```json block after "<!-- snippet: NAME.json -->" is checked as JSON and
written as the file NAME.json beside them (a metadata file the C++ names).
Prints the C++ files written, one a line; fails on a C++ block without its
line and on JSON that does not parse.
"""
import json
import pathlib
import re
import sys

PRELUDE = """// Written by tools/doc_snippets.py from {guide}; do not edit.
#include <tronvel/module_sdk.h>
#include <tronvel/kit/calculator_form.h>
#include <tronvel/kit/calculator_module.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/number_text.h>
#include <tronvel/kit/params.h>
#include <tronvel/kit/report.h>
#include <tronvel/kit/window_module.h>

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>

"""


def main():
    guide, out_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    lines = guide.read_text(encoding="utf-8").splitlines()
    groups = {}
    statements = []
    data_files = {}
    kind = None
    i = 0
    while i < len(lines):
        line = lines[i]
        marker = re.fullmatch(r"<!-- snippet: ([a-z_]+(?:\.json)?) -->", line.strip())
        if marker:
            kind = marker.group(1)
        elif line.strip() == "```json" and kind and kind.endswith(".json"):
            start = i + 1
            i += 1
            while i < len(lines) and lines[i].strip() != "```":
                i += 1
            text = "\n".join(lines[start:i]) + "\n"
            try:
                json.loads(text)
            except ValueError as e:
                sys.exit(f"{guide}:{start + 1}: {e}")
            data_files[kind] = text
            kind = None
        elif line.strip() == "```cpp":
            if kind is None:
                sys.exit(f"{guide}:{i + 1}: a C++ block without '<!-- snippet: ... -->' before it")
            start = i + 1
            i += 1
            while i < len(lines) and lines[i].strip() != "```":
                i += 1
            block = f"#line {start + 1} \"{guide.name}\"\n" + "\n".join(lines[start:i]) + "\n"
            if kind == "statements":
                statements.append(block)
            else:
                groups.setdefault(kind, []).append(block)
            kind = None
        elif line.strip():
            kind = None if not line.startswith("<!--") else kind
        i += 1

    out_dir.mkdir(parents=True, exist_ok=True)
    written = []

    def write(name, body):
        path = out_dir / f"{name}.cpp"
        text = PRELUDE.format(guide=guide.name) + body
        if "Q_OBJECT" in body or "TRONVEL_MODULE(" in body:
            text += f'\n#include "{name}.moc"\n'
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            path.write_text(text, encoding="utf-8")
        written.append(path)

    for n, block in enumerate(statements):
        write(f"snippet_statements_{n + 1}",
              "[[maybe_unused]] static void snippet([[maybe_unused]] QObject* host,\n"
              "                                     [[maybe_unused]] QLabel* status) {\n" + block + "}\n")
    for name, blocks in groups.items():
        write(f"snippet_{name}", "\n".join(blocks))
    for name, text in data_files.items():
        path = out_dir / name
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            path.write_text(text, encoding="utf-8")
    for path in written:
        print(path.as_posix())


if __name__ == "__main__":
    main()
