#!/usr/bin/env python3
"""Keeps the guide's code blocks equal to the source regions they quote.

A quoted block in a Markdown page under docs/ is an HTML comment naming a file and a region,
followed on the next line by a fenced code block:

    <!-- snippet: tests/docs/Guide_test.cpp#timer -->
    ```cpp
    ...
    ```

The region is the text between the lines `// [guide:timer]` and `// [/guide:timer]` of that
file (paths from the repository root), without its common indentation; marker lines of other
regions inside it are left out. Without --update, every block that differs from its region,
names a file or region that does not exist, or lacks its code block is reported and the exit
status is 1. With --update the blocks are rewritten from the sources (a missing block is
added); references that cannot be resolved are still reported.
"""

import argparse
import pathlib
import re
import sys

COMMENT = re.compile(r"^<!-- snippet: (?P<file>[^#\s]+)#(?P<name>[A-Za-z0-9_-]+) -->\s*$")
OPEN = re.compile(r"^```(?P<lang>[A-Za-z0-9+]*)\s*$")
MARKER = re.compile(r"^\s*(?://|#)\s*\[(?P<end>/?)guide:(?P<name>[A-Za-z0-9_-]+)\]\s*$")


class SnippetError(Exception):
    pass


def regions(text):
    """Every region of a source text, by name: its lines, dedented."""
    found = {}
    open_regions = {}
    lines = text.splitlines()
    for number, line in enumerate(lines, 1):
        marker = MARKER.match(line)
        if not marker:
            for body in open_regions.values():
                body.append(line)
            continue
        name = marker.group("name")
        if marker.group("end"):
            if name not in open_regions:
                raise SnippetError(f"line {number}: end of region '{name}' that is not open")
            found[name] = dedent(open_regions.pop(name))
        else:
            if name in open_regions or name in found:
                raise SnippetError(f"line {number}: region '{name}' opened twice")
            open_regions[name] = []
    if open_regions:
        raise SnippetError("region(s) never closed: " + ", ".join(sorted(open_regions)))
    return found


def dedent(lines):
    widths = [len(line) - len(line.lstrip(" ")) for line in lines if line.strip()]
    cut = min(widths, default=0)
    body = [line[cut:].rstrip() for line in lines]
    while body and not body[0]:
        body.pop(0)
    while body and not body[-1]:
        body.pop()
    return body


def language(path):
    return {".cpp": "cpp", ".h": "cpp", ".py": "python", ".cmake": "cmake", ".dfm": "pascal"}.get(
        pathlib.PurePath(path).suffix, "")


def process(page, root, update, cache):
    """Checks (or rewrites) one page; returns the problems and the page's new text."""
    problems = []
    lines = page.read_text().splitlines()
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        out.append(line)
        i += 1
        comment = COMMENT.match(line)
        if not comment:
            continue
        file, name = comment.group("file"), comment.group("name")
        where = f"{page.relative_to(root)}:{i}: {file}#{name}"
        # The block that follows, if there is one.
        block_start = i if i < len(lines) and OPEN.match(lines[i]) else None
        block_end = None
        if block_start is not None:
            for j in range(block_start + 1, len(lines)):
                if lines[j].strip() == "```":
                    block_end = j
                    break
            if block_end is None:
                problems.append(f"{where}: code block never closed")
                continue
        wanted = None
        source = root / file
        try:
            if source not in cache:
                cache[source] = regions(source.read_text()) if source.is_file() else None
            if cache[source] is None:
                problems.append(f"{where}: no such file")
            elif name not in cache[source]:
                problems.append(f"{where}: no such region")
            else:
                wanted = cache[source][name]
        except SnippetError as error:
            problems.append(f"{where}: {error}")
        if block_start is None:
            if wanted is None:
                continue
            if update:
                out += ["```" + language(file)] + wanted + ["```"]
            else:
                problems.append(f"{where}: no code block follows")
            continue
        have = lines[block_start + 1:block_end]
        if wanted is not None and have != wanted:
            if update:
                lang = OPEN.match(lines[block_start]).group("lang") or language(file)
                out += ["```" + lang] + wanted + ["```"]
                i = block_end + 1
                continue
            problems.append(f"{where}: the block differs from its source region")
        out += lines[block_start:block_end + 1]
        i = block_end + 1
    return problems, "\n".join(out) + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parents[2],
                        type=pathlib.Path, help="the repository root")
    parser.add_argument("--update", action="store_true",
                        help="rewrite the blocks from their sources")
    parser.add_argument("pages", nargs="*", type=pathlib.Path,
                        help="pages to handle (default: every .md file under docs/)")
    args = parser.parse_args(argv)
    root = args.root.resolve()
    pages = [p.resolve() for p in args.pages] or sorted((root / "docs").rglob("*.md"))
    cache = {}
    problems = []
    quoted = 0
    for page in pages:
        text = page.read_text()
        quoted += sum(1 for line in text.splitlines() if COMMENT.match(line))
        found, new_text = process(page, root, args.update, cache)
        problems += found
        if args.update and new_text != text:
            page.write_text(new_text)
            print(f"rewrote {page.relative_to(root)}")
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{quoted} quoted blocks in {len(pages)} pages, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
