#!/usr/bin/python3
"""The table that compare.sh asks brevolin-cli for, as a user could write it
with numpy: four mixed waves, stretched to the range, rounded, written as CSV.
Usage: numpy_table.py POINTS OUTPUT"""
import sys
import numpy as np

points, output = int(sys.argv[1]), sys.argv[2]
low, high = -32768, 32768
S = lambda x, d: np.sin(x * np.pi / d)
C = lambda x, d: np.cos(x * np.pi / d)
K = lambda x, d: np.cos((x * np.pi + 171) / d)
# (function, pattern min, pattern max, phases, shift, start %, end %, invert, noise)
slots = [
    (lambda x: S(x, 22.5) * C(x, 90) + S(x, 22.5) * S(x, 45), -1.2041, 1.64849, 3, 0, 100, 100, False, 0),
    (lambda x: S(x, 45) * C(x, 90) - S(x, 22.5) * S(x, 90), -1.21762, 1.21762, 5, 40, 100, 100, False, 30),
    (lambda x: S(x, 22.5) * C(x, 90) - S(x, 45) * C(x, 45), -1.42696, 1.42696, 1, 0, 100, 100, True, 0),
    (lambda x: K(x, 45) + (K(x, 90) - K(x, 90) * K(x, 45)), -1.37037, 1.0, 1, 0, 30, 100, False, 0),
]
rng = np.random.default_rng(3)
i = np.arange(points)
total = np.zeros(points)
for f, pmin, pmax, phases, shift, start, end, invert, noise in slots:
    x = np.mod(shift + i * (phases * 180 / points), 180)
    a = start + i * ((end - start) / points)
    t = np.rint((f(x) * a / 100 - pmin) * (high - low) / (pmax - pmin) + low)
    if invert:
        t = high - t + low
    if noise:
        t += rng.integers(0, noise, points) - noise / 2
    total += t
total /= len(slots)
lo, hi = total.min(), total.max()
table = np.rint((high - low) * (total - lo) / (hi - lo) + low).astype(np.int64)
with open(output, "w") as out:
    for row in range(0, points, 16):
        out.write(",".join(map(str, table[row:row + 16].tolist())) + "\r\n")
