#!/usr/bin/python3
"""Runs commands in turn and prints the min and median of each one's wall
time, CPU time (user + system, from the kernel's accounting of the child)
and its largest peak memory (as GNU time reports it: a child forked from
this Python process would count Python's own pages), then the ratio
of each command to every later one.

Usage: measure.py [--peak] RUNS LABEL CMD [ARGS...] -- LABEL CMD [ARGS...] [-- ...]
Peak memory is taken only with --peak: GNU time around every run adds a
process start to each, which matters for runs of a few milliseconds.
A command whose standard output is the time it measured itself (one number
in milliseconds, as map_time prints) is given with the label ending in '@';
then that number is its wall time."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

PEAK = tempfile.NamedTemporaryFile(prefix="measure-peak-", delete=False).name


def run(argv, self_timed, peak):
    start = time.perf_counter()
    child = subprocess.Popen((["/usr/bin/time", "-f", "%M", "-o", PEAK] if peak else []) + argv, stdout=subprocess.PIPE if self_timed else subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    out = child.stdout.read() if self_timed else b""
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter() - start) * 1000
    if status != 0:
        sys.exit(f"measure: {' '.join(argv)} failed (status {status})")
    if self_timed:
        wall = float(out.decode().strip())
    kb = 0
    if peak:
        with open(PEAK) as f:
            kb = int(f.read().split()[-1])
    return wall, (usage.ru_utime + usage.ru_stime) * 1000, kb


def main():
    args = sys.argv[1:]
    peak = args[0] == "--peak"
    if peak:
        args = args[1:]
    runs = int(args[0])
    commands, current = [], []
    for word in args[1:] + ["--"]:
        if word == "--":
            commands.append((current[0], current[1:]))
            current = []
        else:
            current.append(word)
    results = {label: [] for label, _ in commands}
    for _ in range(runs):
        for label, argv in commands:  # in turn, so that load falls on all alike
            results[label].append(run(argv, label.endswith("@"), peak))
    summary = {}
    for label, _ in commands:
        walls, cpus, peaks = zip(*results[label])
        summary[label] = (min(walls), statistics.median(walls), min(cpus), statistics.median(cpus),
                          max(peaks) / 1024)
        name = label.rstrip("@")
        print(f"  {name:22} wall {summary[label][0]:8.1f} min {summary[label][1]:8.1f} median ms;"
              f"  cpu {summary[label][2]:8.1f} min {summary[label][3]:8.1f} median ms"
              + (f";  peak {summary[label][4]:6.1f} MB" if peak else ""))
    ratio = lambda x, y: x / y if y > 0 else float("nan")
    for i, (first, _) in enumerate(commands):
        for label, _ in commands[i + 1:]:
            a, b = summary[first], summary[label]
            print(f"  {first.rstrip('@')} / {label.rstrip('@')}: wall {ratio(a[0], b[0]):.2f} (min) "
                  f"{ratio(a[1], b[1]):.2f} (median); cpu {ratio(a[2], b[2]):.2f} (min) "
                  f"{ratio(a[3], b[3]):.2f} (median)")


try:
    main()
finally:
    os.unlink(PEAK)
