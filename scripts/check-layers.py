#!/usr/bin/env python3
"""Folder cycles and layer order of the sources' includes.

Every file under src/ belongs to its folder (the deepest folder holding it: src/app/nav/dlg,
src/app/nav, src/ioa, ...). A quoted include of a header in another folder makes an edge from the
includer's folder to the header's. The check prints every strongly connected set of folders (a
set in which each folder includes, directly or not, every other) with the includes that close it,
as file:line -> header.

With --layers FILE it also checks a declared order of layers, lowest first: one layer a line,
"name: folder folder ...". A folder of a layer may include folders of its own layer and of the
layers below, never above; every include from a lower layer into a higher one is printed. A
folder under a layer's folder and not named itself belongs to that layer (src/app/link/dlg in
the layer of src/app/link, unless it is named elsewhere). Blank lines and lines starting with '#'
are skipped.

Exit status 1 when a cycle or an upward include is found, 0 otherwise; with --report-only the
findings are printed and the status is 0. Status 2 for a bad layer file.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Include:
    def __init__(self, source, line, header, target):
        self.source = source  # the including file, relative to the root
        self.line = line
        self.header = header  # the header as written
        self.target = target  # the included file, relative to the root

    def __str__(self):
        return f"{self.source}:{self.line} -> {self.target}"


def source_files(root, top):
    for folder, subfolders, files in os.walk(os.path.join(root, top)):
        subfolders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, source, header, search):
    """The file under root that a quoted include of source names, or None (a generated or
    outside header). The includer's folder first, then the include folders, as the compiler
    looks."""
    for folder in [os.path.dirname(source)] + search:
        candidate = os.path.normpath(os.path.join(folder, header)).replace(os.sep, "/")
        if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def read_includes(root, top, search):
    includes = []
    for source in source_files(root, top):
        try:
            with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
                lines = text.readlines()
        except OSError as error:
            print(f"check-layers: cannot read {source}: {error}", file=sys.stderr)
            continue
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = resolve(root, source, match.group(1), search)
            if target is not None:
                includes.append(Include(source, number, match.group(1), target))
    return includes


def folder_of(path):
    return os.path.dirname(path)


def folder_edges(includes):
    """{from folder: {to folder: [includes]}} for includes between different folders."""
    edges = {}
    for include in includes:
        low, high = folder_of(include.source), folder_of(include.target)
        if low != high:
            edges.setdefault(low, {}).setdefault(high, []).append(include)
    return edges


def strongly_connected(edges):
    """Tarjan's strongly connected components with more than one folder, iteratively (the
    graph has a few hundred folders, but recursion limits are not worth a thought)."""
    nodes = sorted(set(edges) | {to for targets in edges.values() for to in targets})
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, {})))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    components.append(sorted(component))
    return sorted(components)


def read_layers(path):
    """[(layer name, [folders])], lowest first."""
    layers, seen = [], {}
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, colon, folders = line.partition(":")
            folders = [folder.rstrip("/") for folder in folders.split()]
            if not colon or not name.strip() or not folders:
                raise ValueError(f"{path}:{number}: expected 'layer: folder ...'")
            for folder in folders:
                if folder in seen:
                    raise ValueError(f"{path}:{number}: {folder} is already in layer {seen[folder]}")
                seen[folder] = name.strip()
            layers.append((name.strip(), folders))
    return layers


def layer_of(folder, rank_of_folder):
    """The rank of the layer holding folder: its own entry, else that of its nearest named
    parent; None for a folder outside every layer."""
    while folder:
        if folder in rank_of_folder:
            return rank_of_folder[folder]
        folder = os.path.dirname(folder)
    return None


def upward_includes(includes, layers):
    rank_of_folder = {}
    for rank, (_, folders) in enumerate(layers):
        for folder in folders:
            rank_of_folder[folder] = rank
    found = []
    for include in includes:
        low = layer_of(folder_of(include.source), rank_of_folder)
        high = layer_of(folder_of(include.target), rank_of_folder)
        if low is not None and high is not None and high > low:
            found.append((layers[low][0], layers[high][0], include))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the source tree (default: the one holding this script)")
    parser.add_argument("--layers", help="the declared order of layers, lowest first")
    parser.add_argument("--report-only", action="store_true", help="print what is found, exit 0")
    parser.add_argument("--include-dir", action="append", default=[],
                        help="another folder (relative to the root) that bare includes are looked up in")
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    search = ["src"] + args.include_dir
    includes = read_includes(root, "src", search)
    edges = folder_edges(includes)
    components = strongly_connected(edges)
    faults = 0

    for component in components:
        faults += 1
        members = set(component)
        print(f"folder cycle: {', '.join(component)}")
        for low in component:
            for high in sorted(edges.get(low, {})):
                if high in members:
                    print(f"  {low} -> {high}")
                    for include in edges[low][high]:
                        print(f"    {include}")

    if args.layers:
        try:
            layers = read_layers(os.path.join(root, args.layers) if not os.path.isabs(args.layers) else args.layers)
        except (OSError, ValueError) as error:
            print(f"check-layers: {error}", file=sys.stderr)
            return 2
        for folder in sorted({folder for _, folders in layers for folder in folders}):
            if not os.path.isdir(os.path.join(root, folder)):
                print(f"check-layers: the layer file names {folder}, which is no folder", file=sys.stderr)
                return 2
        for low, high, include in upward_includes(includes, layers):
            faults += 1
            print(f"upward include ({low} -> {high}): {include}")

    if faults == 0:
        print(f"check-layers: no folder cycle{' and no upward include' if args.layers else ''} "
              f"({len(includes)} includes of {len({i.source for i in includes})} files)")
        return 0
    print(f"check-layers: {len(components)} folder cycle(s)"
          + (f", {faults - len(components)} upward include(s)" if args.layers else ""))
    return 0 if args.report_only else 1


if __name__ == "__main__":
    sys.exit(main())
