#!/usr/bin/env python3
"""Checks every include of src/ against the layers written in src/README.md.

A file may include a file of its own folder, of a folder in a lower layer, or of a folder that
its folder's row names as allowed in its own layer. Anything else points up or across a rule
and is reported with its file and line. The page itself must name every folder of src/ that
holds a source file, once, and its allowances within a layer must not form a loop.

An include in quotes is looked up beside the file first ("../x/y.h" too), then from src/; one in
angle brackets from src/ only, as the library's include path finds it. An include that names no
file of src/ (a system or Qt header) is not the page's business.

    check_layers.py SRC_FOLDER    (exit status 1 on any fault)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
# A row of the page's table: | 3 engines | `sync` | what it holds | `store`, `app` |
ROW = re.compile(r'^\|\s*(\d+)[^|]*\|\s*`([^`]+)`\s*\|[^|]*\|([^|]*)\|\s*$')
SOURCES = ('.h', '.cpp', '.in')


def read_layers(page, faults, root):
    """The folders' layers, their allowances and the page's line of each row."""
    layers, allowed, lines = {}, {}, {}
    with open(page, encoding='utf-8') as text:
        for number, line in enumerate(text, 1):
            match = ROW.match(line)
            if not match:
                continue
            folder = match.group(2).strip().rstrip('/') or '.'
            if folder in layers:
                faults.append(f'{root}README.md:{number}: the folder {folder} has a second row '
                              f'(the first is line {lines[folder]})')
                continue
            layers[folder] = int(match.group(1))
            allowed[folder] = set(re.findall(r'`([^`]+)`', match.group(3)))
            lines[folder] = number
    return layers, allowed, lines


def folder_of(path, src):
    folder = os.path.relpath(os.path.dirname(path), src)
    return '.' if folder == os.curdir else folder


def main():
    src = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'src')
    page = os.path.join(src, 'README.md')
    faults = []
    # Paths are shown from the folder checked, by its own name: src/app/Files.cpp:12.
    root = os.path.basename(src) + '/'
    layers, allowed, lines = read_layers(page, faults, root)

    def row(folder):
        return f'{root}README.md:{lines[folder]}'

    # The page: its allowances name folders of the same layer, and they form no loop.
    for folder, names in sorted(allowed.items()):
        for name in sorted(names):
            if name not in layers:
                faults.append(f'{row(folder)}: {folder} may include {name}, which has no row')
            elif layers[name] != layers[folder]:
                faults.append(f'{row(folder)}: {folder} names {name} of layer {layers[name]}; '
                              f'only folders of its own layer {layers[folder]} need naming')
    state = {}

    def visit(folder, trail):
        state[folder] = 'open'
        for name in sorted(allowed.get(folder, ())):
            if state.get(name) == 'open':
                loop = trail[trail.index(name):] + [name]
                faults.append(f'{row(name)}: the allowances loop: ' + ' -> '.join(loop))
            elif name in layers and name not in state:
                visit(name, trail + [name])
        state[folder] = 'done'

    for folder in sorted(layers):
        if folder not in state:
            visit(folder, [folder])

    # The tree: every folder with sources has a row, every row a folder.
    seen = set()
    for directory, subdirectories, files in os.walk(src):
        subdirectories.sort()
        sources = sorted(f for f in files if f.endswith(SOURCES))
        if not sources:
            continue
        folder = folder_of(os.path.join(directory, sources[0]), src)
        seen.add(folder)
        if folder not in layers:
            faults.append(f'{root}{folder}/: no row in {root}README.md names this folder')
            continue
        for name in sources:
            path = os.path.join(directory, name)
            with open(path, encoding='utf-8', errors='replace') as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quoted, angled = match.group(1), match.group(2)
                    written = quoted or angled
                    shown = f'"{quoted}"' if quoted else f'<{angled}>'
                    target = None
                    for base in ((directory, src) if quoted else (src,)):
                        candidate = os.path.normpath(os.path.join(base, written))
                        if os.path.isfile(candidate):
                            target = candidate
                            break
                    if target is None or not target.startswith(src + os.sep):
                        continue
                    to = folder_of(target, src)
                    if to == folder or to in allowed[folder]:
                        continue
                    where = f'{root}{os.path.relpath(path, src)}:{number}'
                    if to not in layers:
                        faults.append(f'{where}: includes {shown} of {root}{to}/, which has no row')
                    elif layers[to] > layers[folder]:
                        faults.append(f'{where}: includes {shown}: {folder} (layer {layers[folder]}) '
                                      f'points up to {to} (layer {layers[to]})')
                    elif layers[to] == layers[folder]:
                        faults.append(f'{where}: includes {shown}: {folder} may not include {to} '
                                      f'of its own layer {layers[folder]}; {root}README.md does not allow it')
    for folder in sorted(set(layers) - seen):
        faults.append(f'{row(folder)}: {folder} has a row but {root}{folder}/ holds no source file')

    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} fault(s) against the layers of {root}README.md')
        return 1
    print(f'{len(seen)} folders of {root} keep to their layers')
    return 0


if __name__ == '__main__':
    sys.exit(main())
