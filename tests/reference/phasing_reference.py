#!/usr/bin/env python3
"""Reference for the automatic phasing test, computed once with an implementation of its own:

    python3 tests/reference/phasing_reference.py

writes tests/spectra/phasing_reference.inc.

The test spectrum: n = 1024 points, three narrow Lorentzian lines h*g/(g + i(k - c)) (centre c,
half width g, height h), every point k turned by phi_k = ph0 - ph1/2 + k*ph1/n with
ph0 = 0.7 and ph1 = 1.5 rad. The objective is the automatic phasing score: with the trial
phases removed, 100*N - P, where P sums re^2 over the points with re >= 0 and N over the
points with re < 0. A textbook Nelder-Mead (reflection 1, expansion 2, contraction 1/2,
shrink 1/2) minimises it from the same start the library uses (ph1 = 0, ph0 = the phase of
the strongest point, initial step 1 rad) and from a few more starts; the lowest value found
is stored. The sines and cosines come from mpmath at 30 digits and are rounded once, so the
spectrum does not depend on any library's trigonometry.

The score is flat near the true phases (a small phase error makes only the far tails of a
line negative), so its minimum lies a little away from them: on this spectrum about 0.2 rad
from the true ph1 and on the true ph0. The lines sit far apart and close to the ends, which
keeps that offset small.
"""

import math

import mpmath

from reference_tables import table_path

mpmath.mp.dps = 30

N = 1024
LINES = [(100.0, 2.0, 0.8), (512.0, 2.0, 1.0), (924.0, 2.0, 0.8)]  # centre, half width, height
PH0, PH1 = 0.7, 1.5


def cos_sin(angle):
    a = mpmath.mpf(angle)
    return float(mpmath.cos(a)), float(mpmath.sin(a))


def spectrum():
    re, im = [], []
    for k in range(N):
        x = y = 0.0
        for c, g, h in LINES:
            d = k - c
            q = g * g + d * d
            x += h * g * g / q
            y += -h * g * d / q
        cs, sn = cos_sin(mpmath.mpf(PH0) - mpmath.mpf(PH1) / 2 + mpmath.mpf(k) * PH1 / N)
        re.append(x * cs - y * sn)
        im.append(x * sn + y * cs)
    return re, im


RE, IM = spectrum()


def objective(p):
    ph1, ph0 = p
    pos = neg = 0.0
    for k in range(N):
        phi = -(ph0 - ph1 / 2 + k * ph1 / N)
        r = RE[k] * math.cos(phi) - IM[k] * math.sin(phi)
        if r >= 0:
            pos += r * r
        else:
            neg += r * r
    return 100 * neg - pos


def nelder_mead(f, start, step, iterations=3000):
    dim = len(start)
    pts = [list(start)]
    for j in range(dim):
        q = list(start)
        q[j] += step
        pts.append(q)
    vals = [f(q) for q in pts]
    for _ in range(iterations):
        order = sorted(range(dim + 1), key=lambda i: vals[i])
        pts = [pts[i] for i in order]
        vals = [vals[i] for i in order]
        if abs(vals[-1] - vals[0]) <= 1e-15 * (abs(vals[0]) + 1e-300):
            break
        cen = [sum(p[j] for p in pts[:-1]) / dim for j in range(dim)]
        refl = [cen[j] + (cen[j] - pts[-1][j]) for j in range(dim)]
        fr = f(refl)
        if fr < vals[0]:
            exp_ = [cen[j] + 2 * (cen[j] - pts[-1][j]) for j in range(dim)]
            fe = f(exp_)
            if fe < fr:
                pts[-1], vals[-1] = exp_, fe
            else:
                pts[-1], vals[-1] = refl, fr
        elif fr < vals[-2]:
            pts[-1], vals[-1] = refl, fr
        else:
            con = [cen[j] + 0.5 * (pts[-1][j] - cen[j]) for j in range(dim)]
            fc = f(con)
            if fc < vals[-1]:
                pts[-1], vals[-1] = con, fc
            else:
                for i in range(1, dim + 1):
                    pts[i] = [pts[0][j] + 0.5 * (pts[i][j] - pts[0][j]) for j in range(dim)]
                    vals[i] = f(pts[i])
    i = min(range(dim + 1), key=lambda i: vals[i])
    return pts[i], vals[i]


def main():
    strongest = max(range(N), key=lambda k: RE[k] ** 2 + IM[k] ** 2)
    local = math.atan2(IM[strongest], RE[strongest])
    best = None
    for start in ([0.0, local], [PH1, PH0], [1.0, 0.5], [2.0, 1.0]):
        p, v = nelder_mead(objective, start, 1.0)
        if best is None or v < best[1]:
            best = (p, v)
    (ph1, ph0), value = best
    out = table_path("spectra", "phasing_reference.inc")
    with open(out, "w") as f:
        f.write("// Written by tests/reference/phasing_reference.py; do not edit.\n")
        f.write("// Lowest automatic-phasing score of the three-line test spectrum found by an\n")
        f.write("// independent Nelder-Mead, the phases where it was found, and the score at the\n")
        f.write("// true phases.\n")
        f.write(f"constexpr double kReferenceScore = {value!r};\n")
        f.write(f"constexpr double kReferencePh0 = {ph0!r};\n")
        f.write(f"constexpr double kReferencePh1 = {ph1!r};\n")
        f.write(f"constexpr double kScoreAtTruePhases = {objective([PH1, PH0])!r};\n")
    print(value, ph0, ph1, objective([PH1, PH0]))


if __name__ == "__main__":
    main()
