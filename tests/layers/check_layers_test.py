#!/usr/bin/env python3
"""Runs check_layers.py on the tree in faults/, which holds one fault of each kind, and fails
unless the check names every one of them with its file and line, nothing else, and exits 1:
a report turned off, or an include form it does not read, shows here.

    check_layers_test.py
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

EXPECTED = [
    'faults/README.md:15: the folder top has a second row (the first is line 13)',
    'faults/README.md:12: beta may include gamma, which has no row',
    'faults/README.md:10: store names base of layer 1; only folders of its own layer 2 need naming',
    'faults/README.md:11: the allowances loop: alpha -> beta -> alpha',
    'faults/base/Angle.cpp:2: includes <store/Store.h>: base (layer 1) points up to store (layer 2)',
    'faults/base/Base.cpp:2: includes "top/Top.h": base (layer 1) points up to top (layer 4)',
    'faults/extra/: no row in faults/README.md names this folder',
    'faults/store/Store.cpp:2: includes "../top/Top.h": store (layer 2) points up to top (layer 4)',
    'faults/tools/Tools.h:3: includes "store/Store.h": tools may not include store of its own layer 2; '
    'faults/README.md does not allow it',
    'faults/top/Top.h:3: includes "extra/Extra.h" of faults/extra/, which has no row',
    'faults/README.md:14: ghost has a row but faults/ghost/ holds no source file',
    '11 fault(s) against the layers of faults/README.md',
]


def main():
    run = subprocess.run([sys.executable, os.path.join(HERE, 'check_layers.py'), os.path.join(HERE, 'faults')],
                         capture_output=True, text=True)
    printed = run.stdout.splitlines()
    problems = []
    if run.returncode != 1:
        problems.append(f'exit status {run.returncode}, not 1')
    problems += [f'not reported: {line}' for line in EXPECTED if line not in printed]
    problems += [f'reported, not expected: {line}' for line in printed if line not in EXPECTED]
    if run.stderr:
        problems.append('on stderr: ' + run.stderr.strip())
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f'the layer check named all {len(EXPECTED) - 1} faults of faults/')
    return 0


if __name__ == '__main__':
    sys.exit(main())
