#!/usr/bin/env python3
"""Reference dates of the moon's phases, from the mean-lunation formula with its first
corrections (the sun's and the moon's mean anomalies), evaluated with 40 significant digits:

    /usr/bin/python3 tests/reference/moon_phases_reference.py > tests/runtime/moon_phases_reference.inc

For lunation n and phase p (0 new moon, 1 first quarter, 2 full moon, 3 last quarter; taken
modulo 4 with the sign of n's C remainder), c = n + p/4 and t = c/1236.85:
    x = 0.75933 + 1.53058868 c + (1.178e-4 - 1.55e-7 t) t^2
        + (0.1734 - 3.93e-4 t) sin(S) - 0.4068 sin(M)      for p = 0 or 2
        + (0.1721 - 4.0e-4 t) sin(S) - 0.6280 sin(M)       otherwise
with S = 359.2242 + 29.105356 c and M = 306.0253 + 385.816918 c + 0.010730 t^2 in degrees.
The day is 2415020 + 28 n + 7 p + i, with i = floor(x) for x >= 0 and ceil(x - 1) below,
and the fraction x - i. Each row: {n, phase, day, fraction}.
"""

from mpmath import ceil, floor, mp, mpf, pi, sin

mp.dps = 40


def c_remainder(a, b):
    r = abs(a) % abs(b)
    return -r if a < 0 else r


def moon(n, phase):
    p = c_remainder(phase, 4)
    c = mpf(n) + mpf(p) / 4
    t = c / mpf("1236.85")
    t2 = t * t
    degree = pi / 180
    s = (mpf("359.2242") + mpf("29.105356") * c) * degree
    m = (mpf("306.0253") + mpf("385.816918") * c + mpf("0.01073") * t2) * degree
    x = mpf("0.75933") + mpf("1.53058868") * c + (mpf("0.0001178") - mpf("1.55e-7") * t) * t2
    if p in (0, 2):
        x += (mpf("0.1734") - mpf("0.000393") * t) * sin(s) - mpf("0.4068") * sin(m)
    else:
        x += (mpf("0.1721") - mpf("0.0004") * t) * sin(s) - mpf("0.628") * sin(m)
    i = floor(x) if x >= 0 else ceil(x - 1)
    day = (2415020 + 28 * n + 7 * p + int(i)) % (1 << 32)  # the library's day is a u32
    return day, x - i


def main():
    print("// Made by tests/reference/moon_phases_reference.py; do not edit.")
    cases = [(n, p) for n in (0, 1, 12, 1237, 1472, -1, -12, -1000, 4000, 20000) for p in range(4)]
    cases += [(1237, 4), (1237, 5), (1237, -1), (1237, -2), (1237, -3), (-500, -1), (0, 7)]
    for n, phase in cases:
        day, fraction = moon(n, phase)
        print("{%d, %d, %du, %s}," % (n, phase, day, mp.nstr(fraction, 17, min_fixed=-1, max_fixed=1)))


if __name__ == "__main__":
    main()
