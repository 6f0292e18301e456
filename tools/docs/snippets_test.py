#!/usr/bin/env python3
"""The snippet checker on a small repository of its own: what it accepts, what it reports and
what --update writes."""

import contextlib
import io
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import snippets  # noqa: E402

SOURCE = """int main() {
  // [guide:outer]
  int a = 1;
    // [guide:inner]
    int b = 2;
    // [/guide:inner]
  return a + b;
  // [/guide:outer]
}
"""


class SnippetsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.dir.name)
        (self.root / "docs").mkdir()
        (self.root / "src").mkdir()
        (self.root / "src" / "a.cpp").write_text(SOURCE)

    def tearDown(self):
        self.dir.cleanup()

    def run_checker(self, page_text, *flags):
        page = self.root / "docs" / "page.md"
        page.write_text(page_text)
        with contextlib.redirect_stdout(io.StringIO()), \
                contextlib.redirect_stderr(io.StringIO()) as errors:
            status = snippets.main(["--root", str(self.root), *flags])
        return status, errors.getvalue(), page.read_text()

    def test_a_matching_block_passes_and_nested_markers_are_left_out(self):
        page = ("<!-- snippet: src/a.cpp#outer -->\n```cpp\nint a = 1;\n  int b = 2;\n"
                "return a + b;\n```\n")
        self.assertEqual(self.run_checker(page)[0], 0)

    def test_a_changed_source_is_reported_and_update_rewrites_it(self):
        page = "Text.\n<!-- snippet: src/a.cpp#inner -->\n```cpp\nint b = 3;\n```\nMore.\n"
        status, errors, _ = self.run_checker(page)
        self.assertEqual(status, 1)
        self.assertIn("page.md:2: src/a.cpp#inner: the block differs", errors)
        status, _, text = self.run_checker(page, "--update")
        self.assertEqual(status, 0)
        self.assertEqual(text,
                         "Text.\n<!-- snippet: src/a.cpp#inner -->\n```cpp\nint b = 2;\n```\nMore.\n")

    def test_missing_files_regions_and_blocks_are_reported(self):
        page = ("<!-- snippet: src/b.cpp#inner -->\n```cpp\n```\n"
                "<!-- snippet: src/a.cpp#nothing -->\n```cpp\n```\n"
                "<!-- snippet: src/a.cpp#inner -->\nNo block here.\n")
        status, errors, _ = self.run_checker(page)
        self.assertEqual(status, 1)
        self.assertIn("src/b.cpp#inner: no such file", errors)
        self.assertIn("src/a.cpp#nothing: no such region", errors)
        self.assertIn("src/a.cpp#inner: no code block follows", errors)

    def test_update_adds_a_missing_block_and_keeps_unresolved_ones(self):
        page = ("<!-- snippet: src/a.cpp#inner -->\n\n"
                "<!-- snippet: src/b.cpp#x -->\n```cpp\n```\n")
        status, errors, text = self.run_checker(page, "--update")
        self.assertEqual(status, 1)
        self.assertIn("src/b.cpp#x: no such file", errors)
        self.assertEqual(text, "<!-- snippet: src/a.cpp#inner -->\n```cpp\nint b = 2;\n```\n\n"
                               "<!-- snippet: src/b.cpp#x -->\n```cpp\n```\n")

    def test_an_unclosed_region_is_an_error(self):
        (self.root / "src" / "a.cpp").write_text("// [guide:x]\nint x;\n")
        status, errors, _ = self.run_checker("<!-- snippet: src/a.cpp#x -->\n```cpp\n```\n")
        self.assertEqual(status, 1)
        self.assertIn("never closed", errors)


if __name__ == "__main__":
    unittest.main()
