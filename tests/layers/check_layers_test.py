#!/usr/bin/env python3
"""scripts/check-layers.py on small trees made here, and on the real tree against networkx's
strongly connected components (skipped, and said so, without networkx)."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE, "scripts", "check-layers.py")


def run(root, *args):
    done = subprocess.run([sys.executable, SCRIPT, "--root", root, *args], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def make_tree(files):
    root = tempfile.mkdtemp(prefix="check-layers-")
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)
    return root


class SmallTrees(unittest.TestCase):
    def test_cycles_are_found_with_the_includes_that_close_them(self):
        # a -> b -> c -> a is one cycle; d -> a leads into it without being part of it; e and f
        # include each other only through a header of e's own folder named like f's (no cycle).
        root = make_tree({
            "src/a/A.h": '#include "b/B.h"\n',
            "src/b/B.cpp": '// c is needed\n#include <vector>\n\n#include "c/C.h"\n',
            "src/b/B.h": "",
            "src/c/C.h": '#include "a/A.h"\n',
            "src/d/D.cpp": '#include "a/A.h"\n',
            "src/e/E.cpp": '#include "F.h"\n',
            "src/e/F.h": "",
            "src/f/F.cpp": '#include "e/E.cpp"\n',
            "src/f/F.h": "",
        })
        status, out, _ = run(root)
        self.assertEqual(status, 1, out)
        self.assertIn("folder cycle: src/a, src/b, src/c\n", out)
        self.assertEqual(out.count("folder cycle:"), 1, out)
        self.assertIn("src/b/B.cpp:4 -> src/c/C.h", out)
        self.assertIn("src/c/C.h:1 -> src/a/A.h", out)
        self.assertIn("src/a/A.h:1 -> src/b/B.h", out)
        self.assertNotIn("src/d/", out)
        self.assertEqual(run(root, "--report-only")[0], 0)

    def test_an_include_of_a_higher_layer_is_reported(self):
        root = make_tree({
            "src/lib/L.h": '#include "app/shell/S.h"\n',
            "src/app/shell/S.h": '#include "lib/L2.h"\n',
            "src/lib/L2.h": "",
            "src/app/views/V.cpp": '#include "app/shell/S.h"\n',
            "src/app/nav/N.h": '#include "app/views/V.h"\n',
            "src/app/nav/dlg/D.cpp": '#include "app/views/V.h"\n',
            "src/app/views/V.h": "",
            "layers.txt": "# lowest first\nlibraries: src\nshell: src/app/shell\n\nservices: src/app/nav\n"
                          "views: src/app/views\n",
        })
        status, out, _ = run(root, "--layers", "layers.txt")
        self.assertEqual(status, 1, out)
        self.assertIn("upward include (libraries -> shell): src/lib/L.h:1 -> src/app/shell/S.h", out)
        self.assertIn("upward include (services -> views): src/app/nav/N.h:1 -> src/app/views/V.h", out)
        # A folder not named belongs to its nearest named parent's layer.
        self.assertIn("upward include (services -> views): src/app/nav/dlg/D.cpp:1 -> src/app/views/V.h", out)
        self.assertEqual(len(re.findall("^upward include", out, re.M)), 3, out)

    def test_a_tree_in_order_passes_and_a_bad_layer_file_is_an_error(self):
        root = make_tree({
            "src/app/shell/S.h": "",
            "src/app/views/V.cpp": '#include "app/shell/S.h"\n#include "Missing.h"\n',
            "layers.txt": "shell: src/app/shell\nviews: src/app/views\n",
            "twice.txt": "shell: src/app/shell\nviews: src/app/shell\n",
            "nofolder.txt": "shell: src/app/gone\n",
        })
        status, out, _ = run(root, "--layers", "layers.txt")
        self.assertEqual(status, 0, out)
        self.assertIn("no folder cycle and no upward include", out)
        for bad in ("twice.txt", "nofolder.txt"):
            self.assertEqual(run(root, "--layers", bad)[0], 2, bad)


class AgainstNetworkx(unittest.TestCase):
    def setUp(self):
        try:
            import networkx
        except ImportError:
            self.skipTest("networkx is not installed")
        self.networkx = networkx

    def test_random_folder_graphs_give_networkx_strongly_connected_components(self):
        import random
        generator = random.Random(74)
        for trial in range(20):
            folders = [f"src/f{i}" + ("/sub" if i % 5 == 0 else "") for i in range(generator.randint(4, 40))]
            edges = {(generator.choice(folders), generator.choice(folders)) for _ in range(generator.randint(3, 80))}
            files = {f"{folder}/H.h": "" for folder in folders}
            lines = {}
            for low, high in sorted(edges):
                lines.setdefault(f"{low}/S.cpp", []).append(f'#include "{high[4:]}/H.h"')
            files.update({path: "\n".join(text) + "\n" for path, text in lines.items()})
            graph = self.networkx.DiGraph((low, high) for low, high in edges if low != high)
            expected = sorted(", ".join(sorted(c)) for c in self.networkx.strongly_connected_components(graph) if len(c) > 1)
            status, out, _ = run(make_tree(files))
            self.assertEqual(sorted(re.findall(r"^folder cycle: (.*)$", out, re.M)), expected, f"trial {trial}")
            self.assertEqual(status, 1 if expected else 0, out)

    def test_the_cycles_of_the_sources_are_networkx_strongly_connected_components(self):
        networkx = self.networkx
        # The folder graph read independently: every quoted include that names a file under src/
        # (as the compiler would find it: beside the includer, then src/, src/app, src/transfertool/app).
        include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
        graph = networkx.DiGraph()
        for folder, _, files in os.walk(os.path.join(SOURCE, "src")):
            for name in files:
                if not name.endswith((".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as text:
                    for line in text:
                        match = include.match(line)
                        if not match:
                            continue
                        for base in (folder, os.path.join(SOURCE, "src"), os.path.join(SOURCE, "src", "app"),
                                     os.path.join(SOURCE, "src", "transfertool", "app")):
                            target = os.path.normpath(os.path.join(base, match.group(1)))
                            if os.path.isfile(target):
                                low = os.path.relpath(folder, SOURCE)
                                high = os.path.relpath(os.path.dirname(target), SOURCE)
                                if low != high:
                                    graph.add_edge(low, high)
                                break
        expected = sorted(", ".join(sorted(c)) for c in networkx.strongly_connected_components(graph) if len(c) > 1)
        _, out, _ = run(SOURCE, "--report-only", "--include-dir", "src/app", "--include-dir", "src/transfertool/app")
        found = sorted(re.findall(r"^folder cycle: (.*)$", out, re.M))
        self.assertEqual(found, expected, out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
