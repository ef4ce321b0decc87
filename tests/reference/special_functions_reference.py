#!/usr/bin/env python3
"""Reference values of the Gamma and Beta families, the incomplete Gamma and Beta functions with
their inverses, the factorials and binomials, and the error functions with the exponential,
sine and cosine integrals, on dense grids over each routine's domain, computed with mpmath:

    /usr/bin/python3 tests/reference/special_functions_reference.py

writes tests/scalar/special_gamma_reference.inc, special_incomplete_reference.inc,
special_factorial_reference.inc and special_error_reference.inc.

A name with a suffix after a dot ("rErfInv.near1") marks a part of a routine's domain whose
figures are reported apart. Every row is {function, x, y, z, expected, relative tolerance in eps, absolute tolerance,
condition number} (the four-argument Beta differences go to a table of their own). Inputs are exact doubles, written
as hexadecimal literals; the expected value is the exact result rounded once.

The relative tolerance of a row is base (1 + kappa), where kappa is the condition number of the
routine at that point, the sum over its real arguments of |t df/dt / f|, computed here: where a
routine is well conditioned (kappa small) the tolerance is a few eps, and next to a zero of the
function, or in a far tail, it grows exactly as far as a rounding of the arguments would move
the exact result. The base of each routine is stated beside it. Rows whose exact value lies
outside the normal range of doubles are left out.
"""

import math
import random

import mpmath
from mpmath import mp, mpf

from reference_tables import MAX, TINY, geo, header, kappa, lin, lit, table_path, write_sections

mp.dps = 40
rng = random.Random(27)


def loguniform(lo, hi):
    return math.exp(rng.uniform(math.log(lo), math.log(hi)))


class Table:
    def __init__(self, filename, title, width=3):
        self.filename, self.title, self.width = filename, title, width
        self.rows = []

    def add(self, name, args, f, real, base, abs_tol=0.0, want=None, cond=None):
        """One row: f(*args) with the tolerance base (1 + kappa)."""
        if want is None:
            want, k = kappa(f, args, real)
        else:
            k = cond if cond is not None else 0.0  # exact integer arguments: nothing to condition
        if not (TINY <= abs(want) <= MAX):
            return
        self.rows.append((name, [float(a) for a in args], float(want), base * (1.0 + k), abs_tol, k))

    def line(self, row):
        name, args, want, tol, abs_tol, k = row
        a = (args + [0.0] * self.width)[: self.width]
        return '{"%s", %s, %s, %.3g, %s, %.3g},\n' % (name, ", ".join(lit(v) for v in a), lit(want), tol,
                                                      lit(abs_tol), k)

    def write(self):
        path = table_path("scalar", self.filename)
        with open(path, "w") as out:
            out.write(header("special_functions_reference.py", "mpmath %s" % mpmath.__version__))
            out.write("// %s\n" % self.title)
            out.write("// {function, arguments, expected, relative tolerance in eps, absolute tolerance, condition}\n")
            write_sections(out, self.rows, lambda row: row[0], self.line)
        print("wrote %d rows to %s" % (len(self.rows), path))


# ------------------------------------------------------------------------------ Gamma family
G = Table("special_gamma_reference.inc", "Gamma, ln Gamma, 1/Gamma, the T1 forms, digamma, trigamma, Beta, Pochhammer")


def not_pole(x):
    return x > 0 or abs(x - round(x)) > 1e-12


def gamma_family():
    pos = lin(0.02, 12, 240) + geo(1e-300, 0.02, 40) + geo(12, 1e300, 60)
    near = [1 + d for d in (1e-15, -1e-15, 1e-7, -1e-7, 1e-3, -1e-3)] + [2 + d for d in (1e-15, -1e-15, 1e-7, -1e-7)]
    neg = [x for x in lin(-171.9, -0.013, 260) if not_pole(x)]
    neg += [-n + d for n in (1, 2, 3, 10, 100) for d in (1e-13, -1e-13, 1e-6, -1e-6, 0.5)]
    lngamma = lambda x: mp.log(abs(mp.gamma(x)))
    for x in pos + near + neg + geo(1e3, 1e15, 10):
        # 4 eps: the series about 2 or the Stirling series, one logarithm of a product.
        G.add("rGammaLn", [x], mp.loggamma if x > 0 else lngamma, [0], 4)
    for x in [v for v in pos + near + neg if v < 171.6 and v > -184]:
        # 4 eps: up to 170 rounded products (their errors grow with the square root of the count).
        G.add("rGamma", [x], mp.gamma, [0], 4)
        G.add("r1DivGamma", [x], mp.rgamma, [0], 4)
    def small_digits(x):
        extra = max(0, int(-math.log10(abs(float(x))))) if x != 0 else 0
        return mp.dps + extra

    def t1(x):
        with mp.workdps(small_digits(x)):
            return +((mp.gamma(1 + x) - 1) / x)

    def lt1(x):
        with mp.workdps(small_digits(x)):
            return +(mp.log(abs(mp.gamma(1 + x))) / x)
    ts = [x for x in lin(-3.97, 12, 200) + geo(1e-300, 1e-1, 30) + [-v for v in geo(1e-300, 1e-1, 30)]
          + [2.0 ** -13 * s for s in (0.999, 1.001, -0.999, -1.001)] + [0.5, -0.5, 1.5, 1 - 1e-9, 1 + 1e-9]
          if x != 0 and not_pole(x) and not_pole(1 + x)]
    for x in ts:
        G.add("rGammaT1", [x], t1, [0], 8)  # 8 eps: expm1 of a series, or Gamma(x) - 1/x
        if x > -1:
            G.add("rGammaLnT1", [x], lt1, [0], 8)
    for x, n in [(rng.choice([rng.uniform(-3, 3), loguniform(1e-30, 1) * rng.choice([1, -1])]),
                  rng.randint(-30, 60)) for _ in range(150)] + [(0.0, 0), (0.0, 3), (0.5, 12), (0.5, -2), (1e-5, 11),
                                                                (200.5, 150), (1000.25, 995), (170.5, 40), (-7.25, 30)]:
        if x == 0:
            G.add("r1DivGammaT1", [x, n], None, [], 2, want=(-1) ** n * mp.factorial(n))
            continue
        if not not_pole(x - n):
            continue
        # 32 eps: up to ten products, or two Gammas (each up to 70 products) and a quotient.
        G.add("r1DivGammaT1", [x, n], lambda t, m: 1 / (t * mp.gamma(t - m)), [0], 32)
    px = [x for x in lin(-30.9, 12, 300) + geo(1e-300, 0.1, 30) + geo(12, 1e300, 40) if not_pole(x)]
    for x in px:
        G.add("rPsi0", [x], mp.digamma, [0], 4)  # 4 eps: recurrence and asymptotic series
        G.add("rPsi1", [x], lambda t: mp.polygamma(1, t), [0], 4)
    for x in [v for v in px if -30 < v < 171]:
        G.add("rGammaD", [x], lambda t: mp.gamma(t) * mp.digamma(t), [0], 8)  # 8 eps: two factors
        G.add("rGammaD2", [x], lambda t: mp.gamma(t) * (mp.polygamma(1, t) + mp.digamma(t) ** 2), [0], 8)
    # Beta: positive pairs over many decades, negative pairs between the poles.
    pairs = [(loguniform(1e-3, 1e7), loguniform(1e-3, 1e7)) for _ in range(200)]
    pairs += [(1.0, 1e10), (1e10, 1e10), (0.5, 1e15), (100.0, 100.0), (1.0, 200.0), (2.0, 3.0)]
    lnbeta = lambda a, b: mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b)
    for a, b in pairs:
        G.add("rBetaLn", [a, b], lnbeta, [0, 1], 4)  # 4 eps: Stirling terms combined before evaluation
        G.add("rBeta", [a, b], lambda s, t: mp.exp(lnbeta(s, t)), [0, 1], 8)  # 8 eps: exp of ln B
    for a, b in [(rng.uniform(-30, 30), rng.uniform(-30, 30)) for _ in range(80)]:
        if not_pole(a) and not_pole(b) and not_pole(a + b):
            G.add("rBeta", [a, b], mp.beta, [0, 1], 8)
    triples = [(loguniform(1e-3, 1e6), loguniform(1e-3, 1e6), loguniform(1e-3, 1e6)) for _ in range(150)]
    lnb3 = lambda a, b, c: mp.loggamma(a) + mp.loggamma(b) + mp.loggamma(c) - mp.loggamma(a + b + c)
    for a, b, c in triples + [(1e8, 1e8, 1e8), (1.0, 2.0, 1e12)]:
        G.add("rBeta3Ln", [a, b, c], lnb3, [0, 1, 2], 4)
        G.add("rBetaMultiLn", [a, b, c], lnb3, [0, 1, 2], 4)
    poch = lambda x, n: mp.rf(x, n) if n >= 0 else mp.ff(x, -n)
    for _ in range(250):
        x = rng.choice([rng.uniform(-40, 40), loguniform(1e-3, 1e4) * rng.choice([1, -1])])
        n = rng.choice([rng.randint(-40, 40), rng.randint(-3000, 3000)])
        v = poch(mpf(x), n)
        if v == 0:
            continue
        if abs(v) < 1e300 and abs(v) > 1e-300:
            # 4 eps plus the rounding of |n| products (their errors add up to n/2 eps at most).
            G.add("rPochhammer", [x, n], None, [], 4 + abs(n) / 2.0, want=v)
        G.add("rPochhammerLn", [x, n], lambda t, m: mp.log(abs(poch(t, m))), [0], 8)


# ------------------------------------------------------------------------------ factorials
F = Table("special_factorial_reference.inc", "Factorials, double factorials, binomials and factorial products")


def factorials():
    for n in range(0, 171):
        F.add("rFactorial", [n], None, [], 0.5, want=mp.factorial(n))  # correctly rounded
    for n in list(range(2, 60)) + [100, 170, 171, 1000, 10 ** 6, 10 ** 12, 10 ** 18]:
        F.add("rFactorialLn", [n], None, [], 4, want=mp.loggamma(n + 1))
    for n in range(0, 301):
        F.add("rDoubleFactorial", [n], None, [], 0.5, want=mp.fac2(n))
    for n in list(range(2, 80)) + [299, 300, 301, 1001, 10 ** 6 + 1, 10 ** 12]:
        F.add("rDoubleFactorialLn", [n], None, [], 4, want=mp.log(mp.fac2(n)))
    binom = lambda x, k: mp.ff(x, k) / mp.factorial(k)
    for _ in range(300):
        x = rng.choice([rng.uniform(-60, 60), rng.uniform(-1e4, 1e4), loguniform(1, 1e15), float(rng.randint(-200, 400))])
        k = rng.choice([rng.randint(0, 40), rng.randint(0, 700)])
        # 4 eps plus the rounding of the k factors of the direct product.
        base = 4 + min(k, 600) / 2.0
        F.add("rBinomial", [x, k], binom, [0], base)
        v = binom(mpf(x), k)
        if v != 0 and abs(mp.log(abs(v))) > 1e-3:
            F.add("rBinomialLn", [x, k], lambda t, m: mp.log(abs(binom(t, m))), [0], 8)
    ib = lambda n, k: mp.binomial(n, k) if n >= 0 else (-1) ** k * mp.binomial(k - n - 1, k)
    for _ in range(250):
        n = rng.choice([rng.randint(-100, 100), rng.randint(-10 ** 6, 10 ** 6), rng.randint(-10 ** 17, 10 ** 17),
                        rng.randint(0, 1100)])
        k = rng.choice([rng.randint(0, 30), rng.randint(0, 600), n // 2 if n > 0 else 0])
        v = ib(n, k)
        # exact where it fits 64 bits; else 4 eps plus the rounding of the factors
        F.add("riBinomial", [n, k], None, [], 4 + min(k, 600) / 2.0, want=v)
    for n in list(range(0, 40)) + [100, 200, 300, 400, 500, 515, 516, 517, 518, 519]:
        F.add("riCatalanNumber", [n], None, [], 4 + n / 2.0, want=mp.binomial(2 * n, n) / (n + 1))
    for n in list(range(0, 70)) + [100, 500, 1000, 1030]:
        F.add("riCentralBinomial", [n], None, [], 4 + n / 4.0, want=mp.binomial(n, n // 2))
    for n, k in [(rng.randint(1, 10 ** rng.randint(1, 18)), rng.randint(0, 60)) for _ in range(100)] + [(3, 2), (1, 5)]:
        F.add("riCountMultisets", [n, k], None, [], 4 + k / 2.0, want=mp.binomial(n + k - 1, k))
    for _ in range(250):
        x = loguniform(1e-320, 1e308) * rng.choice([1, -1])
        n = rng.choice([rng.randint(0, 25), rng.randint(0, 320)])
        f = mp.factorial(n)
        F.add("rMulByFact", [x, n], None, [], 1, want=mpf(x) * f)  # one rounding of a tabled n!
        F.add("rDivByFact", [x, n], None, [], 1, want=mpf(x) / f)
        if abs(x) > 2.0 ** -1024:
            for name, v in (("rMulByFactLn", mp.log(abs(x) * f)), ("rDivByFactLn", mp.log(abs(x) / f))):
                if abs(v) > 1e-300:
                    # ln of a product of two doubles: 4 eps of the logarithm's own magnitude
                    F.add(name, [x, n], None, [], 4, want=v, cond=1 / abs(v))


# ------------------------------------------------------------------------------ incomplete
I = Table("special_incomplete_reference.inc", "Incomplete Gamma and Beta functions and their inverses")
I4 = Table("special_incomplete_reference2.inc", "Differences of the regularised incomplete Beta function", width=4)


def gamma_cf(a, x):
    tiny = mpf(10) ** (-3 * mp.dps)
    b = x + 1 - a
    c, d = 1 / tiny, 1 / b
    h = d
    i = 1
    while True:
        an = -i * (i - a)
        b += 2
        d = an * d + b
        d = tiny if abs(d) < tiny else d
        c = b + an / c
        c = tiny if abs(c) < tiny else c
        d = 1 / d
        h *= d * c
        if abs(d * c - 1) < mpf(10) ** (-mp.dps + 3):
            return h
        i += 1


def p_ref(a, x):
    a, x = mpf(a), mpf(x)
    if x > a + 1:
        return 1 - q_ref(a, x)
    with mp.workdps(mp.dps + 30):
        return +(mp.exp(a * mp.log(x) - x - mp.loggamma(a + 1)) * mp.hyp1f1(1, a + 1, x, maxterms=10 ** 7))


def q_ref(a, x):
    a, x = mpf(a), mpf(x)
    if x <= a + 1:
        return 1 - p_ref(a, x)
    with mp.workdps(mp.dps + 30):
        return +(mp.exp(a * mp.log(x) - x - mp.loggamma(a)) * gamma_cf(a, x))


def beta_cf(x, a, b):
    tiny = mpf(10) ** (-3 * mp.dps)
    qab, qap, qam = a + b, a + 1, a - 1
    c = mpf(1)
    d = 1 - qab * x / qap
    d = 1 / (tiny if abs(d) < tiny else d)
    h = d
    m = 1
    while True:
        m2 = 2 * m
        for aa in (m * (b - m) * x / ((qam + m2) * (a + m2)), -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2))):
            d = 1 + aa * d
            d = 1 / (tiny if abs(d) < tiny else d)
            c = 1 + aa / c
            c = tiny if abs(c) < tiny else c
            h *= d * c
        if abs(d * c - 1) < mpf(10) ** (-mp.dps + 3):
            return h
        m += 1


def ibeta_ref(x, a, b):
    """I_x(a, b) by its continued fraction in 70-digit arithmetic, the smaller tail directly."""
    x, a, b = mpf(x), mpf(a), mpf(b)
    if x == 0 or x == 1:
        return x
    with mp.workdps(mp.dps + 30):
        front = mp.exp(a * mp.log(x) + b * mp.log(1 - x) - mp.log(mp.beta(a, b)))
        if x * (a + b + 2) < a + 1:
            return +(front * beta_cf(x, a, b) / a)
        return +(1 - front * beta_cf(1 - x, b, a) / b)


def newton_root(f, slope, x0):
    """The root of the increasing f next to x0, by Newton's method in ln x at high precision."""
    x = mpf(x0)
    for _ in range(100):
        step = f(x) / (x * slope(x))
        x = x * mp.exp(-step)
        if abs(step) < mpf(10) ** (-mp.dps + 5):
            return x
    raise ArithmeticError("no root next to %r" % x0)


def incomplete():
    pts = []
    for _ in range(260):
        a = loguniform(1e-3, 1e6)
        r = rng.random()
        if r < 0.45:
            x = a * loguniform(1e-3, 1e2)
        elif r < 0.85:
            x = a * (1 + rng.gauss(0, 1) / math.sqrt(a) * 2)
        else:
            x = loguniform(1e-300, 1e-2)
        if x > 0:
            pts.append((a, x))
    pts += [(0.5, 1e-20), (1e-4, 1.0), (0.01, 0.5), (1.0, 2.0), (1.0, 0.5), (2.5, 7.0), (1e5, 1e5), (1e6, 1.001e6)]
    for a, x in pts:
        # 8 eps: series, fraction or uniform expansion, times one accurately formed prefactor.
        I.add("rGammaIncP", [a, x], p_ref, [0, 1], 8)
        I.add("rGammaIncQ", [a, x], q_ref, [0, 1], 8)
        if a < 171:
            I.add("rGammaIncLower", [a, x], lambda s, t: p_ref(s, t) * mp.gamma(s), [0, 1], 8)
            I.add("rGammaIncUpper", [a, x], lambda s, t: q_ref(s, t) * mp.gamma(s), [0, 1], 8)
    for a, x in pts[:160]:
        p = float(p_ref(a, x))
        if not (1e-300 < p < 1) or p_ref(a, x) > 1 - mpf(2) ** -53:
            continue
        with mp.workdps(mp.dps + 20):
            density = lambda t: mp.exp((a - 1) * mp.log(t) - t - mp.loggamma(a))
            root = newton_root(lambda t: p_ref(a, t) - p, density, x)
            dens = density(root)
            # the inverse's condition: p/(x P') in p, and a dP/da/(x P') in a
            da = mp.diff(lambda s: p_ref(s, root), a)
            k = float(p / (root * dens) + abs(a * da / (root * dens)))
        # 16 eps: the root of a function known to 8 eps
        I.add("rGammaIncPInv", [a, p], None, [], 16, want=root, cond=k)
    beta_pts = []
    for _ in range(200):
        a, b = loguniform(1e-2, 3e3), loguniform(1e-2, 3e3)
        m = a / (a + b)
        r = rng.random()
        if r < 0.35:
            x = rng.uniform(0, 1)
        elif r < 0.7:
            x = m + rng.gauss(0, 1) * math.sqrt(m * (1 - m) / (a + b + 1))
        elif r < 0.85:
            x = loguniform(1e-12, 1e-1)
        else:
            x = 1 - loguniform(1e-12, 1e-1)
        if 0 < x < 1:
            beta_pts.append((x, a, b))
    beta_pts += [(0.5, 3.0, 3.0), (0.9, 2.0, 5.0), (0.8, 1.5, 0.5), (1e-16, 0.1, 1.0), (1 - 2.0 ** -53, 1.0, 0.1)]
    # Large parameters, balanced and a hundredfold apart, around the mean.
    for a, b in [(1e4, 1e4), (1e5, 1e5), (1e6, 1e6), (2.0, 1e7), (20.0, 1e7), (0.5, 1e7), (1e5, 10.0), (1e5, 1e3),
                 (3.0, 500.0)]:
        m = a / (a + b)
        sd = math.sqrt(a * b / ((a + b) ** 2 * (a + b + 1)))
        for dz in (-3, -1, 0, 1, 3, 10):
            x = m + dz * sd
            if 0 < x < 1:
                beta_pts.append((x, a, b))
    for x, a, b in beta_pts:
        # 32 eps: the continued fraction collects its rounding over up to a few hundred steps.
        I.add("rBetaIncReg", [x, a, b], ibeta_ref, [0, 1, 2], 32)
        I.add("rBetaInc", [x, a, b], lambda s, t, u: ibeta_ref(s, t, u) * mp.beta(t, u), [0, 1, 2], 32)
    for x, a, b in beta_pts[:130]:
        p = float(ibeta_ref(x, a, b))
        if not (1e-300 < p < 1) or ibeta_ref(x, a, b) > 1 - mpf(2) ** -53:
            continue
        with mp.workdps(mp.dps + 20):
            density = lambda t: mp.exp((a - 1) * mp.log(t) + (b - 1) * mp.log(1 - t) - mp.log(mp.beta(a, b)))
            root = newton_root(lambda t: ibeta_ref(t, a, b) - p, density, x)
            dens = density(root)
            # p/(x I') in p; the parameters through dI/da and dI/db
            dfa = mp.diff(lambda s: ibeta_ref(root, s, b), a)
            dfb = mp.diff(lambda s: ibeta_ref(root, a, s), b)
            k = float((p + abs(a * dfa) + abs(b * dfb)) / (root * dens))
        I.add("rBetaIncRegInv", [p, a, b], None, [], 32, want=root, cond=k)
    for _ in range(60):
        x1, x2, a, b = rng.uniform(0, 1), rng.uniform(0, 1), loguniform(0.1, 100), loguniform(0.1, 100)
        if rng.random() < 0.3:
            x2 = x1 + rng.uniform(-1e-3, 1e-3)
            if not 0 <= x2 <= 1:
                continue
        diff = lambda s, t, u, v: ibeta_ref(t, u, v) - ibeta_ref(s, u, v)
        I4.add("rBetaIncReg2", [x1, x2, a, b], diff, [0, 1, 2, 3], 32)
        I4.add("rBetaInc2", [x1, x2, a, b], lambda s, t, u, v: diff(s, t, u, v) * mp.beta(u, v), [0, 1, 2, 3], 32)


# ------------------------------------------------------------------------------ error functions
E = Table("special_error_reference.inc", "Error functions, Dawson's integral, exponential, sine and cosine integrals")


def dawson(x):
    x = mpf(x)
    return mp.sqrt(mp.pi) / 2 * mp.exp(-x * x) * mp.erfi(x)


def digits_for(*xs):
    """Working digits that absorb the cancellation of the defining formulas at large |x|."""
    m = max([1.0] + [abs(float(v)) for v in xs])
    return mp.dps + int(6 * math.log10(m))


def en_ref(x, n):
    x = mpf(x)
    if x < 1:
        return mp.expint(n, x)
    tiny = mpf(10) ** (-3 * mp.dps)
    b = x + n
    c, d = 1 / tiny, 1 / b
    h = d
    i = 1
    while True:
        a = -i * (n - 1 + i)
        b += 2
        d = 1 / (a * d + b)
        c = b + a / c
        h *= c * d
        if abs(c * d - 1) < mpf(10) ** (-mp.dps + 3):
            return h * mp.exp(-x)
        i += 1


def ein_ref(x):
    x = mpf(x)
    if abs(x) < 2:
        return mp.nsum(lambda k: (-1) ** (k + 1) * x ** k / (k * mp.factorial(k)), [1, mp.inf])
    if x > 0:
        return mp.e1(x) + mp.log(x) + mp.euler
    return mp.euler + mp.log(-x) - mp.ei(-x)


def with_digits(f):
    def g(*args):
        with mp.workdps(max(mp.dps, digits_for(*args))):
            return +f(*args)
    return g


def error_functions():
    sq = mp.sqrt(mp.pi)
    xs = lin(-8, 8, 161) + geo(1e-300, 8, 30) + [-v for v in geo(1e-300, 8, 30)] + geo(8, 1e10, 30) + \
        [-v for v in geo(8, 1e10, 30)]
    erfcx = lambda x: mp.exp(x * x) * mp.erfc(x)
    table = [
        ("rErf", mp.erf, 2), ("rErfc", mp.erfc, 2),  # 2 eps: the standard functions
        ("rErfA", lambda x: x * mp.erf(x) + mp.exp(-x * x) / sq, 4),
        # 16 eps: below 2 its two terms cancel up to tenfold
        ("rErfcA", lambda x: x * mp.erfc(x) - mp.exp(-x * x) / sq, 16),
        ("rErfD", lambda x: 2 / sq * mp.exp(-x * x), 4), ("rErfD2", lambda x: -4 / sq * x * mp.exp(-x * x), 4),
        ("rErfcD", lambda x: -2 / sq * mp.exp(-x * x), 4), ("rErfcD2", lambda x: 4 / sq * x * mp.exp(-x * x), 4),
        ("rErfi", mp.erfi, 32),  # 32 eps: Dawson's integral times e^(x^2)
        ("rErfiD", lambda x: 2 / sq * mp.exp(x * x), 4),
        ("rErfiD2", lambda x: 4 / sq * x * mp.exp(x * x), 4),
        ("rDawson", dawson, 32),  # 32 eps: the continued fraction's forward recurrence
        ("rDawsonD", lambda x: 1 - 2 * x * dawson(x), 16),  # 16 eps: series of up to 150 terms
        ("rDawsonD2", lambda x: 2 * ((2 * x * x - 1) * dawson(x) - x), 16),
        ("rDawsonD3", lambda x: 4 * (x * x - 1 - (2 * x * x - 3) * x * dawson(x)), 32),
        ("rHilbertTransformOfGaussian", lambda x: 2 / sq * dawson(x), 32),
        ("rFaddeevaIw", erfcx, 4), ("rFaddeevaIwD", lambda x: 2 * x * erfcx(x) - 2 / sq, 16),
    ]
    for name, f, base in table:
        for x in xs:
            if name.startswith("rErfi") and abs(x) > 26.7:
                continue
            if name.startswith("rFaddeeva") and x < -26.6:
                continue
            E.add(name, [x], with_digits(f), [0], base)
    for x in lin(-8, 8, 161) + [1e3, -1e3]:
        E.add("rErfFast", [x], None, [], 0, abs_tol=1.5e-7, want=mp.erf(x))  # its documented bound
        E.add("rErfcFast", [x], None, [], 0, abs_tol=1.5e-7, want=mp.erfc(x))
    # rErfInvFast: the single-precision polynomial, and the tail beyond 1 - 1e-7 where the root
    # is polished.
    for x in lin(-0.99, 0.99, 120) + [1 - 1e-7, -(1 - 1e-7)]:
        # the single-precision polynomial: 3e-7 relative
        E.add("rErfInvFast", [x], None, [], 3e-7 / 2.0 ** -52, want=mp.erfinv(x))
    for q in geo(2.0 ** -53, 0.99e-7, 60):
        x = 1 - q
        if x < 1:
            E.add("rErfInvFast.tail", [x], mp.erfinv, [0], 4)
            E.add("rErfInvFast.tail", [-x], mp.erfinv, [0], 4)
    # rErfInv to double precision over (-1, 1); ".near1" holds the points within 1e-12 of +-1.
    # From |x| = 1/2 on, q = 1 - |x| is exact and the routine solves erfc(y) = q, so the
    # condition that counts there is that of y(q), q y'(q)/y = q (sqrt(pi)/2) e^(y^2)/y (about
    # 1/(2 y^2) in the tail), not that of y(x), which grows without bound towards 1.
    def erfinv_of_q(x):
        q = 1 - abs(mpf(x))
        y = mp.erfinv(abs(mpf(x)))
        return q * mp.sqrt(mp.pi) / 2 * mp.exp(y * y) / y

    def add_erfinv(name, x):
        want = mp.erfinv(mpf(x))
        if abs(x) < 0.5:
            _, k = kappa(mp.erfinv, [x], [0])
        else:
            k = float(erfinv_of_q(x))
        # 4 eps: one Halley step from the polynomial, erf or erfc of 1 ulp and one exponential
        E.add(name, [x], None, [], 4, want=want, cond=k)

    inner = lin(-0.999999, 0.999999, 241) + geo(1e-300, 0.5, 40) + [1 - q for q in geo(1e-12, 0.5, 40)]
    for x in inner:
        add_erfinv("rErfInv", x)
        if x > 0:
            add_erfinv("rErfInv", -x)
    for q in geo(2.0 ** -53, 1e-12, 40):
        x = 1 - q
        if x < 1:
            add_erfinv("rErfInv.near1", x)
            add_erfinv("rErfInv.near1", -x)
    for x in lin(-8, 8, 161) + geo(8, 1e6, 20):
        y = mpf(x) ** 2
        n = 1 + y * (mpf("0.10499349466048") + y * (mpf("0.04240606039766") + y * (mpf("0.00726441824394") + y * (
            mpf("0.00050640337857") + y * mpf("0.0001789970704")))))
        m = 1 + y * (mpf("0.77154710187852") + y * (mpf("0.2909738638668") + y * (mpf("0.06945557612124") + y * (
            mpf("0.01400054416892") + y * (mpf("0.0008327944835") + y * mpf("0.0003579941408"))))))
        if x != 0:
            E.add("rDawsonRa5", [x], None, [], 8, want=x * n / m)  # the rational function itself, 8 eps
    pos = geo(1e-300, 1, 40) + lin(1, 40, 160) + geo(40, 740, 30)
    for x in pos:
        E.add("rE_1", [x], mp.e1, [0], 4)  # 4 eps: series, or the fraction from the bottom up
        for n in rng.sample([0, 1, 2, 3, 7, 20, 21, 100, 10000], 2):
            # 32 eps: the forward (Lentz) fraction collects its rounding over its steps.
            E.add("rEn", [x, n], en_ref, [0], 32)
    for x in lin(-40, 40, 200) + geo(40, 1e300, 30) + [-v for v in geo(40, 700, 20)] + geo(1e-300, 1, 20) + \
            [-v for v in geo(1e-300, 1, 20)]:
        E.add("rEinSeries", [x], ein_ref, [0], 4)
    for x in lin(-40, 40, 240) + geo(40, 1e8, 40) + geo(1e-300, 1e-2, 20) + [-v for v in geo(1e-300, 1e-2, 20)]:
        E.add("rSineIntegral", [x], mp.si, [0], 4)  # 4 eps: the rational forms
        if x > 0:
            E.add("rCosineIntegral", [x], mp.ci, [0], 4)


def main():
    gamma_family()
    G.write()
    factorials()
    F.write()
    incomplete()
    I.write()
    I4.write()
    error_functions()
    E.write()


if __name__ == "__main__":
    main()
