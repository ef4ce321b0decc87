#!/usr/bin/env python3
"""Reference values for the elementary real functions and the safe arithmetic and geometry
routines, computed once with mpmath at high precision and written as C++ table includes:

    python3 tests/reference/elementary_reference.py

writes tests/scalar/elementary_reference.inc and tests/scalar/safe_geometry_reference.inc.

Every row is {function, x, y, z, expected, relative tolerance, absolute tolerance}. Inputs are exact doubles (written as
hexadecimal literals), the expected value is the exact result rounded to the nearest double,
and the tolerance is a relative error in units of eps = 2^-52 (plus an absolute one where a
routine answers an angle of 0 by design for a negligible coordinate); the test adds an absolute
floor of two of the smallest subnormals so that subnormal results, which carry fewer bits,
are judged fairly. A second output of a routine (through a pointer) is named
"routine.output".

Tolerances (beside each function below):
- direct forms built on one correctly rounded or faithful standard function: 4 eps;
- forms that multiply by a rounded constant or combine two such functions: 6 to 8 eps;
- the accurate quotients next to 0 (T1, T2, T3 forms): 8 eps on both sides of every switch
  point, series and direct forms alike;
- routines whose formula rounds its argument first (x - 1, x ln 10, pi x, n x, y/x, x/r)
  or goes through exp(y ln|x|): 4 eps plus the condition number of the function times the
  relative rounding of that argument, computed per row;
- routines whose formula itself cancels (rTanA next to 0, rExpt for negative x): the same,
  with the cancellation factor computed per row.
"""

import math

import mpmath
from mpmath import mp, mpf

from reference_tables import (MAX, above, around, below, header, lit, routine, table_path, to_double,
                              write_sections)

mp.dps = 1200  # enough for the cancellation of x^2/2 against e^x - 1 - x at subnormal x

EPS = 2.0 ** -52
PI_D = 3.141592653589793
HALF_PI_D = 1.5707963267948966


def row_line(row):
    name, x, y, z, want, tol, abs_tol = row
    return '{"%s", %s, %s, %s, %s, %g, %s},\n' % (name, lit(x), lit(y), lit(z), lit(want), tol, lit(abs_tol))


class Table:
    def __init__(self):
        self.rows = []

    def add(self, name, args, want, tol, abs_tol=0.0):
        x, y, z = (list(args) + [0.0, 0.0, 0.0])[:3]
        self.rows.append((name, float(x), float(y), float(z), to_double(want), float(tol), float(abs_tol)))

    def write(self, filename, title):
        path = table_path("scalar", filename)
        with open(path, "w") as f:
            f.write(header("elementary_reference.py", "mpmath %s" % mpmath.__version__))
            f.write("// %s\n" % title)
            f.write("// {function, x, y, z, expected, relative tolerance in eps, absolute tolerance}\n")
            # grouped by routine (stable, so each routine keeps its own order of cases)
            write_sections(f, sorted(self.rows, key=routine), routine, row_line)
        print("wrote %d rows to %s" % (len(self.rows), path))


def cond_tol(base, cond):
    """base eps plus the error that one rounding of the argument causes."""
    return base + 2.0 * float(abs(cond))


# ---------------------------------------------------------------- elementary functions
E = Table()
SUB = 1e-310  # a subnormal input


def exp_family():
    xs = [-709.78, -700.0, -20.0, -1.0, -1e-300, SUB, 0.0, 1e-300, 0.5, 1.0, 10.0, 700.0, 709.78]
    for x in xs:
        E.add("rExp", [x], mp.exp(x), 4)  # 4 eps: the standard exponential
    for x in [-1074.0, -1022.5, -1.0, 0.0, 0.5, 10.0, 1023.9]:
        E.add("rExp2", [x], mpf(2) ** x, 4)  # 4 eps
    # Switch points 2^-52, 2^-26, 2^-13 of the series, 1 of the band without cancellation.
    qs = around(2.0 ** -52, 2.0 ** -26, 2.0 ** -13, 1.0, both_signs=True) + [1e-20, -1e-20, 0.001, -0.001, 0.5,
                                                                             -0.5, 2.0, -2.0, 10.0, -40.0, 700.0,
                                                                             SUB, -SUB]
    for x in qs:
        X = mpf(x)
        m1 = mp.expm1(X)
        E.add("rExpM1", [x], m1, 8)  # 8 eps on both sides of each switch point
        E.add("rExpT1", [x], m1 / X if x else 1, 8)
        E.add("rExpT2", [x], (m1 - X) / X ** 2 if x else mpf(1) / 2, 8)
    for x, n in [(1.0, 3), (2.5, 10), (0.1, 5), (-0.5, 12), (-3.0, 20), (30.0, 200), (1e-3, 1 << 40)]:
        X = mpf(x)
        terms = [X ** k / mp.factorial(k) for k in range(min(n, 400) + 1)]
        s = mp.fsum(terms)
        cancel = mp.fsum(abs(t) for t in terms) / abs(s)
        terms_summed = min(n, int(2 * abs(x) + 64))  # later terms lie below the rounding of the sum
        # Horner: a few eps per doubling of the terms summed, times the cancellation
        E.add("rExpt", [x, n], s, cond_tol(4 * math.log2(terms_summed + 2), cancel * 2))
    for x in [0.0, 0.5, 1.0, 2.0, 3.3, -0.5, -1.0, -3.3, 100.0]:
        ax = abs(x)
        s = -1 if x < 0 else 1
        E.add("rExpSym", [x], s * mp.exp(ax - 1), cond_tol(4, ax - 1))  # x - 1 rounded
        E.add("rExpSym10", [x], s * mp.exp(ax * mp.log(10) - 1), cond_tol(6, 2 * (ax * 2.302585092994046 + 1)))


def log_family():
    xs = [2 * 2.0 ** -1024, 1e-308, 2.2250738585072014e-308, 1e-10, 0.5, below(1.0), 1.0, above(1.0), 2.0,
          10.0, 1000.0, 1e300, MAX]
    for x in xs:
        E.add("rLog2", [x], mp.log(x, 2), 4)  # 4 eps
        E.add("rLog", [x], mp.log(x), 6)  # 6 eps: the base-2 logarithm times a rounded ln 2
        E.add("rLog10", [x], mp.log10(x), 6)  # 6 eps: the same with a rounded log10(2)
    for x in [-0.5, -1e-10, SUB, 1e-20, 1e-5, 1.0, 1e300]:
        E.add("rLog1p", [x], mp.log1p(x), 4)  # 4 eps
    qs = around(2.0 ** -13, 0.001, 1.0, both_signs=True) + [SUB, 0.0, -0.9, 2.0, 1e10]
    for x in [q for q in qs if q > -1]:  # below -1 the logarithm has no real value
        X = mpf(x)
        E.add("rLogT1", [x], mp.log1p(X) / X if x else 1, 8)  # 8 eps on both sides of each switch point
    for x in [-1e5, -0.5, -1e-10, 0.0, 1e-10, 0.5, 3.0, 1e300]:
        s = -1 if x < 0 else 1
        E.add("rLogSym", [x], s * mp.log1p(abs(x)), 4)  # 4 eps
        E.add("rLogSym10", [x], s * mp.log1p(abs(x)) / mp.log(10), 6)  # 6 eps: times a rounded constant
    for x, b in [(8.0, 2.0), (1000.0, 10.0), (0.5, 3.0), (1e-300, 0.1), (7.0, 7.0)]:
        E.add("rLogInBase", [x, b], mp.log(x) / mp.log(b), 8)  # 8 eps: quotient of two logarithms
        E.add("rLogRatio", [x, b], mp.log(x) / mp.log(b), 8)
    for x in [SUB, 1e-300, 0.5, 1.0, 10.0, 1e300]:
        X = mpf(x)
        v = X * mp.log(X) - X
        cancel = (abs(X * mp.log(X)) + X) / abs(v)
        E.add("rLogA", [x], v, cond_tol(4, cancel))  # cancellation of x ln x against x
    for x in [4.0, -0.1, 1e-300, -1e300]:
        E.add("rLogD", [x], 1 / mpf(x), 1)  # one correctly rounded division


def root_family():
    for x in [0.0, SUB, 1e-300, 0.25, 2.0, 1e300]:
        X = mpf(x)
        E.add("rSqrtA", [x], mpf(2) / 3 * X * mp.sqrt(X), 6)  # 6 eps: rounded 2/3 and two products
        if x:
            E.add("rSqrtD", [x], 1 / (2 * mp.sqrt(X)), 4)
    qs = around(1e-6, 0.001, 1.0, both_signs=True) + [0.0, -0.5, -1.0, 3.0, 1e300]
    for x in qs:
        X = mpf(x)
        if x >= -1:  # below -1 the square root has no real value
            E.add("rSqrtT1", [x], (mp.sqrt(1 + X) - 1) / X if x else mpf(1) / 2, 8)  # 8 eps on both sides of each switch
        c = mp.cbrt(1 + X) if 1 + X >= 0 else -mp.cbrt(-(1 + X))
        E.add("rCbrtT1", [x], (c - 1) / X if x else mpf(1) / 3, 8)
    for x, b, a in [(2.0, 1.0, 0.0), (3.0, 4.0, 2.0), (-1.0, 5.0, -3.0), (10.0, 0.5, 0.25)]:
        X, B, A = mpf(x), mpf(b), mpf(a)
        v = X / mp.sqrt(B) if a == 0 else 2 * mp.sqrt(A * X + B) / A
        E.add("rSqrt1DivBplusAxA", [x, b, a], v, 6)  # 6 eps
    for x in [-27.0, -SUB, 1e-300, 0.001, 2.0, 1e300]:
        X = mpf(x)
        c = mp.cbrt(X) if x >= 0 else -mp.cbrt(-X)
        E.add("rCbrt", [x], c, 4)
        E.add("rCbrtA", [x], mpf(3) / 4 * c ** 4, 8)  # 8 eps: four products of a rounded root
        if x:
            E.add("rCbrtD", [x], 1 / (3 * c ** 2), 8)
    # rPow forms: exp(y ln|x|), so the error grows with |y ln|x||.
    for x, n in [(-8.0, 3), (2.0, 2), (1e300, 2), (1e-300, 5), (10.0, 7), (0.5, 1 << 20)]:
        X = abs(mpf(x))
        v = X ** (mpf(1) / n)
        E.add("rRoot", [x, n], v, cond_tol(6, 2 * mp.log(X) / n))
    for x, y in [(-8.0, 1.0 / 3), (2.0, 10.0), (-3.0, 2.5), (1e-10, -0.5), (7.0, -1.25)]:
        X = mpf(x)
        v = (-1 if x < 0 else 1) * abs(X) ** mpf(y)
        E.add("rSignedPower", [x, y], v, cond_tol(6, 2 * y * mp.log(abs(X))))
    for x, n in [(-2.0, 10), (-1.5, -3), (3.0, 0), (0.9, 100), (-1.1, 63)]:
        X = mpf(x)
        steps = 2 * max(1, abs(n)).bit_length() + 2  # binary powering: about two products per bit
        E.add("riAbsPower", [x, n], abs(X) ** n, steps)
        E.add("riSignedPower", [x, n], (-1 if x < 0 else 1) * abs(X) ** n, steps)


def trig_family():
    for x in [SUB, 1e-300, 0.5, -1.0, 2.0, 10.0, 1e5]:
        X = mpf(x)
        E.add("rSin", [x], mp.sin(X), 4)  # 4 eps: the standard functions
        E.add("rCos", [x], mp.cos(X), 4)
        E.add("rTan", [x], mp.tan(X), 4)
        E.add("rSec", [x], mp.sec(X), 4)
        E.add("rTanD", [x], mp.sec(X) ** 2, 8)  # 8 eps: 1 + t^2 of a rounded tangent
        if x > 1e-200:
            lc = mp.log(abs(mp.cos(X)))
            E.add("rTanA", [x], -lc, cond_tol(6, 1 / lc))  # the logarithm of a cosine near 1 cancels
    qs = around(0.001, 1.0, both_signs=True) + [0.0, 1e-5, 0.3, 1.2, -1.5, 1.57]
    for x in qs:
        X = mpf(x)
        E.add("rTanT3", [x], (mp.tan(X) - X) / X ** 3 if x else mpf(1) / 3,
              8 if abs(x) < 1.5 else cond_tol(8, X * mp.sec(X) ** 2 / mp.tan(X)))  # near pi/2 the tangent itself is ill-conditioned
    qs = around(0.001, 1.0, both_signs=True) + [0.0, 1e-5, 0.3, 3.0, -100.0]
    for x in qs:
        X = mpf(x)
        t2 = (1 - mp.cos(X)) / X ** 2 if x else mpf(1) / 2
        E.add("rCosT2", [x], t2, 8)  # 8 eps on both sides of each switch point
        E.add("rCosT1", [x], X * t2, 8)
        E.add("rHsinc", [x], -X * t2, 8)
    for x in around(0.001, both_signs=True) + [0.0, 1e-10, 1.0, -3.0, 10.0]:
        X = mpf(x)
        E.add("rSinc", [x], mp.sin(X) / X if x else 1, 8 if abs(x) < 3 else cond_tol(8, X / mp.tan(X) - 1))
    for x in [0.0, 1e-5, 0.01, 0.25, 0.5, -1.5, 2.5, 100.5]:
        X = mpf(x)
        v = mp.sinc(mp.pi * X)
        t = mp.pi * X
        cond = t / mp.tan(t) - 1 if x else 0  # pi x is rounded once
        E.add("rSincNormalized", [x], v, cond_tol(8, cond))
    for x in [-1.0, -0.5, -SUB, 0.0, 1e-300, 0.3, 0.99, 1.0]:
        X = mpf(x)
        E.add("rAsin", [x], mp.asin(X), 4)
        E.add("rAcos", [x], mp.acos(X), 4)
    for x in [-1e300, -2.0, -SUB, 1e-300, 0.5, 1e20]:
        X = mpf(x)
        E.add("rAtan", [x], mp.atan(X), 4)
        E.add("rAtanD", [x], 1 / (1 + X ** 2), 4)


def angle_family():
    points = [(1.0, 1.0), (-1.0, 1.0), (-1.0, -1.0), (1.0, -1.0), (3.0, 4.0), (-3.0, 4.0), (2.0, -1e-300),
              (1e-300, 2.0), (-1e-300, -2.0), (0.0, -3.0), (-1.0, 0.0), (1e-200, 1e200), (5.0, SUB)]
    for x, y in points:
        X, Y = mpf(x), mpf(y)
        line = mp.atan(Y / X) if x else (mp.pi / 2 if y >= 0 else -mp.pi / 2)
        # 4 eps: y/x rounded once, atan's condition is at most 1. A |y| negligible beside x
        # (x + |y| == x) gives the angle 0 by design, an absolute error below eps/2 radians.
        E.add("rAtanXY", [x, y], line, 4, EPS)
        E.add("rAzimuth", [x, y], mp.atan2(Y, X), 4, EPS)
        back = mp.atan(X / Y) if y else (mp.pi / 2 if x >= 0 else -mp.pi / 2)
        E.add("rAcotanXY", [x, y], back, 4, EPS)
    for x, r in [(0.5, 1.0), (-0.5, 1.0), (1.0, -2.0), (-3.0, -4.0), (1e-300, 1.0), (0.999, 1.0), (1.0, 1.0)]:
        X, R = mpf(x), mpf(r)
        u = X / R
        ca = u / (mp.sqrt(1 - u * u) * mp.acos(u)) if abs(u) < 1 else 0
        E.add("rAcosXR", [x, r], mp.acos(u), cond_tol(4, ca))  # x/r rounded once
        sa = u / (mp.sqrt(1 - u * u) * mp.asin(u)) if 0 < abs(u) < 1 else 1
        E.add("rAsinXR", [x, r], mp.asin(u), cond_tol(4, sa))
    for x, y in [(3.0, 4.0), (-3.0, 4.0), (3.0, -4.0), (1.0, 1e-5), (1e-300, 1e-300)]:
        X, Y = mpf(x), mpf(y)
        h = mp.hypot(X, Y)
        E.add("rAcosXY", [x, y], mp.acos(X / h), cond_tol(6, 2 * X / (Y * mp.acos(X / h)) if y else 0))
        E.add("rAsinXY", [x, y], mp.asin(Y / h), cond_tol(6, 2 * Y / (X * mp.asin(Y / h)) if x else 0))


def hyperbolic_family():
    for x in [-709.7, -20.0, -1.0, -SUB, 1e-300, 0.5, 3.0, 700.0, 709.7]:
        X = mpf(x)
        E.add("rCosh", [x], mp.cosh(X), 4)
        E.add("rSech", [x], mp.sech(X), 4)
    for x in [-20.0, -1.0, -SUB, 1e-300, 0.5, 3.0, 700.0]:
        X = mpf(x)
        E.add("rSinh", [x], mp.sinh(X), 4)
        E.add("rTanh", [x], mp.tanh(X), 4)
        E.add("rAsinh", [x], mp.asinh(X), 4)
    for x in [1.0, 1.5, 10.0, 1e300]:
        E.add("rAcosh", [x], mp.acosh(x), 4)
    for x in [-0.9, -SUB, 0.5, 0.999999]:
        E.add("rAtanh", [x], mp.atanh(x), 4)
    for x, n in [(1.0, 2), (0.5, 3), (-2.0, 10), (0.1, 0), (300.0, 2)]:
        X, N = mpf(x), n
        E.add("rCoshNRatio", [x, n], mp.cosh(X) / mp.cosh(N * X), cond_tol(8, N * X * mp.tanh(N * X)))
    for x, n in [(1.0, 2), (0.5, 3), (-2.0, 10), (300.0, 2), (1e-3, 7)]:
        X, N = mpf(x), n
        E.add("rSinhNRatio", [x, n], mp.sinh(X) / mp.sinh(N * X), cond_tol(8, N * X / mp.tanh(N * X)))


def conversion_family():
    for s in [-1.0, -0.9, 0.0, 0.5, below(1.0), 1.0]:
        S = mpf(s)
        E.add("rCosFromSin", [s], mp.sqrt(1 - S * S), 4)  # 4 eps
        E.add("rSinFromCos", [s], mp.sqrt(1 - S * S), 4)
    for t in [0.0, 0.5, -3.0, 1e300, -1e-300]:
        T = mpf(t)
        h = mp.sqrt(1 + T * T)
        E.add("rCosSinFromTan", [t], 1 / h, 6)  # 6 eps
        E.add("rCosSinFromTan.sin", [t], T / h, 6)
        E.add("rSinCosFromTan", [t], T / h, 6)
        E.add("rSinCosFromTan.cos", [t], 1 / h, 6)
        E.add("rTanXFromTan2X", [t], T / (1 + h), 6)
        E.add("rCoshFromSinh", [t], h, 6)
        E.add("rTanhFromSinh", [t], T / h, 6)
    for t in [0.0, 0.5, -0.9, below(1.0)]:
        T = mpf(t)
        E.add("rTan2XFromTanX", [t], 2 * T / (1 - T * T), 6)
    for t in [0.0, 0.5, -0.9, 1 - 2.0 ** -30, -1.0 + 2.0 ** -52]:
        T = mpf(t)
        r = mp.sqrt(1 - T * T)
        E.add("rCoshSinhFromTanh", [t], 1 / r, 6)
        E.add("rCoshSinhFromTanh.sinh", [t], T / r, 6)
        E.add("rSinhCoshFromTanh", [t], T / r, 6)
        E.add("rSinhCoshFromTanh.cosh", [t], 1 / r, 6)
    for c in [1.0, above(1.0), 1.5, 10.0, 1e200]:
        C = mpf(c)
        E.add("rSinhFromCosh", [c], mp.sqrt(C * C - 1), 6)
        E.add("rTanhFromCosh", [c], mp.sqrt(C * C - 1) / C, 6)
    E.add("rTanhFromCosh", [-2.0], mp.sqrt(3) / 2, 6)


# ------------------------------------------------------- safe arithmetic and geometry
G = Table()


def safe_family():
    for a, b in [(1.0, 3.0), (-7.0, 2.0), (1e300, 1e-10), (-1e-300, 1e10), (1e308, 2.0), (1.0, 1e-308),
                 (SUB, 0.5), (2.0, -0.75)]:
        G.add("rSafeDiv", [a, b], mpf(a) / mpf(b), 1)  # 1 eps: one correctly rounded division
    for x in [3.0, -0.1, 1e-300, -1e-308, 5.57e-309, 1e300]:
        G.add("rSafeInv", [x], 1 / mpf(x), 1)
    for a, b in [(3.0, 7.0), (-1e200, 1e100), (1e-200, 1e-200), (1e154, -1e154), (0.5, 1e308)]:
        G.add("rSafeMul", [a, b], mpf(a) * mpf(b), 1)
    for a, b, c in [(-1e300, 1e300, 1e300), (2.0, 3.0, 4.0), (1e-300, 1e300, -1e-10), (1e200, 1e200, 1e250),
                    (-5.0, -7.0, -0.5), (1e-200, 1e-200, 1e-300)]:
        G.add("rSafeProportion", [a, b, c], mpf(a) * mpf(b) / mpf(c), 2)  # 2 eps: a product and a quotient
    for a, b in [(1.0, 2.0), (-1e308, 1.5e308), (1e308, -1e300), (5.0, -3.0), (-2.5, -1e-300), (1e307, 1e307)]:
        G.add("rBoundAdd", [a, b], mpf(a) + mpf(b), 1)
        G.add("rBoundSub", [a, -b], mpf(a) + mpf(b), 1)
    for a, b in [(3.0, -4.0), (1e200, 1e100), (-1e-150, 1e-150), (1e-300, 10.0), (2.0 ** 511, 2.0 ** 512)]:
        G.add("rBoundMul", [a, b], mpf(a) * mpf(b), 1)
    for a, b in [(1.0, 3.0), (-1e300, 1e-5), (1e-300, 1e5), (7.0, -2.0), (1e-310, 0.5)]:
        G.add("rBoundDiv", [a, b], mpf(a) / mpf(b), 1)
    for x, p in [(7.5, 2.0), (-7.5, 2.0), (7.5, -2.0), (2.0, 2.0), (1.0, 3.0), (1e15 + 0.5, 1.0),
                 (100.0, 0.375), (-1e10, 7.0)]:
        X, P = mpf(x), abs(mpf(p))
        q = mp.floor(abs(X) / P)
        r = abs(X) - q * P
        s = -1 if x < 0 else 1
        G.add("rBoundMod", [x, p], s * r, 1)  # exact remainders
        G.add("rBoundMod.quotient", [x, p], s * q, 0)
    for x, e in [(2.5, 1.0), (-2.5, 1.0), (0.26, 0.1), (-0.26, 0.1), (1234.5678, 0.01), (17.0, 5.0),
                 (1e-5, 1e-3)]:
        X, Ev = mpf(x), mpf(e)
        n = mp.floor(abs(X) / Ev + mpf(1) / 2) * (-1 if x < 0 else 1)
        G.add("rRoundToEps", [x, e], n * Ev, 2)  # 2 eps: the step count times the rounded step


def geometry_family():
    for a, b in [(3e200, 4e200), (3.0, 4.0), (-1e-300, 1e-300), (SUB, SUB), (1.0, 1e-4), (1.0, below(0.001)),
                 (1.0, 0.001), (1.0, above(0.001)), (-5.0, 0.0), (1e308, 1e308)]:
        G.add("rHypot", [a, b], mp.hypot(a, b), 4)  # 4 eps on both sides of the 0.001 switch
        G.add("rNorm2D", [a, b], mp.hypot(a, b), 4)
    for a, b, c in [(1.0, 2.0, 2.0), (1e300, -1e300, 1e300), (SUB, 0.0, -SUB), (0.0, 0.0, 7.0), (3.0, 4.0, 12.0)]:
        A, B, C = mpf(a), mpf(b), mpf(c)
        G.add("rNorm3D", [a, b, c], mp.sqrt(A * A + B * B + C * C), 6)  # 6 eps
    for a, b, c in [(1.0, 2.0, 2.0), (-3.0, 0.5, 1e-5), (1e100, 1e100, 0.0)]:
        A, B, C = mpf(a), mpf(b), mpf(c)
        G.add("rSqrNorm2D", [a, b], A * A + B * B, 3)
        G.add("rSqrNorm3D", [a, b, c], A * A + B * B + C * C, 4)
    for x in [180.0, -45.0, 1e-300, 1e300]:
        G.add("rDegToRad", [x], mpf(x) * mp.pi / 180, 2)  # 2 eps: a rounded constant
        G.add("rRadToDeg", [x / 60], mpf(x / 60) * 180 / mp.pi, 2)
    for a, b in [(3.0, 4.0), (-3.0, 4.0), (1e300, -1e300), (SUB, 2 * SUB), (0.0, -2.0), (5.0, 0.0)]:
        A, B = mpf(a), mpf(b)
        h = mp.hypot(A, B)
        G.add("rGivensRotation.a", [a, b], h, 4)
        G.add("rGivensRotation.c", [a, b], A / h, 4)
        G.add("rGivensRotation.s", [a, b], B / h, 4)
    for app, aqq, apq in [(2.0, 1.0, 1.0), (1.0, 2.0, 1.0), (3.0, -1.0, 0.5), (1.0, 1.0, 1.0), (1.0, 1.0, -2.0),
                          (0.0, 1e-3, -7.0), (-4.0, 5.0, 1e-3)]:
        P, Q, R = mpf(app), mpf(aqq), mpf(apq)
        d = P - Q
        if d == 0:
            t = mpf(1) if (d >= 0) == (R >= 0) else mpf(-1)
        else:
            theta = d / (2 * R)
            t = mp.sign(theta) / (abs(theta) + mp.sqrt(theta ** 2 + 1))
        # independent check that this is the rotation that zeroes the element
        assert abs((1 - t * t) * R - t * d) < mpf(10) ** -100
        lam = (P + Q) / 2 + mp.sign(t * R) * mp.sqrt((d / 2) ** 2 + R * R)  # eigenvalue that app moves to
        c = 1 / mp.sqrt(1 + t * t)
        G.add("rJacobiRotation.app", [app, aqq, apq], lam, 8)  # 8 eps
        G.add("rJacobiRotation.aqq", [app, aqq, apq], P + Q - lam, 8)
        G.add("rJacobiRotation.c", [app, aqq, apq], c, 8)
        G.add("rJacobiRotation.s", [app, aqq, apq], c * t, 8)


exp_family()
log_family()
root_family()
trig_family()
angle_family()
hyperbolic_family()
conversion_family()
E.write("elementary_reference.inc", "Elementary real functions against mpmath.")
safe_family()
geometry_family()
G.write("safe_geometry_reference.inc", "Safe and bounded arithmetic, norms and rotations against mpmath.")
