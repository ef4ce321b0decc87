#!/usr/bin/env python3
"""Constant tables of the Gamma family, derived with exact rational and 60-digit decimal
arithmetic of the Python standard library alone, and written as a C++ include:

    python3 tools/special_function_tables.py > scalar/gamma_tables.inc

What it writes, each value rounded once to the nearest double:
- kLnGamma2Series: the Taylor coefficients of ln Gamma(2 + e) about e = 0,
  (1 - gamma) and (-1)^k (zeta(k) - 1)/k for k >= 2;
- kFactorialMantissa / kFactorialExponent: n! = m 2^e with m in [0.5, 1), for every n whose
  factorial times the smallest subnormal still lies below the largest double;
- kOddDoubleFactorials: n!! for odd n up to 299 (the last below the largest double);
- kGammaTemme: the coefficients of the uniform expansion of the incomplete Gamma function
  in powers of 1/a, each a Taylor polynomial in eta;
- kLnOneMinusExpSeries: the Taylor coefficients of ln((1 - e^-s)/s), -1/2 and
  B_2k/(2k (2k)!) for the even powers.
"""

import math
import sys
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 60

LN_GAMMA_TERMS = 30           # |e| <= 0.5: the first omitted term is below 1e-19
TEMME_ORDERS = 12             # powers of 1/a kept
TEMME_DEGREE = 26             # Taylor degree of each coefficient in eta
LN_ONE_MINUS_EXP_TERMS = 40   # s up to ln 2: far more than the incomplete Beta needs


def bernoulli_numbers(count):
    """B_0 .. B_count as fractions (B_1 = -1/2)."""
    b = [Fraction(0)] * (count + 1)
    b[0] = Fraction(1)
    for m in range(1, count + 1):
        b[m] = -sum(Fraction(math.comb(m + 1, k)) * b[k] for k in range(m)) / (m + 1)
    return b


BERNOULLI = bernoulli_numbers(80)


def euler_gamma():
    """Euler's constant from H_N - ln N - 1/(2N) + sum B_2k/(2k N^2k)."""
    n = 1000
    h = sum(Decimal(1) / Decimal(k) for k in range(1, n + 1))
    s = h - Decimal(n).ln() - Decimal(1) / (2 * n)
    for k in range(1, 20):
        b = BERNOULLI[2 * k]
        s += Decimal(b.numerator) / Decimal(b.denominator) / (2 * k) / Decimal(n) ** (2 * k)
    return s


def zeta_minus_one(k):
    """zeta(k) - 1 by Euler-Maclaurin summation from n = 2 with the tail from N = 40."""
    big_n = 40
    s = sum(Decimal(1) / Decimal(n) ** k for n in range(2, big_n))
    nn = Decimal(big_n)
    s += nn ** (1 - k) / (k - 1) + nn ** (-k) / 2
    rising = Decimal(k)  # k (k + 1) ... (k + 2j - 2)
    for j in range(1, 25):
        b = BERNOULLI[2 * j]
        fact = Decimal(math.factorial(2 * j))
        s += Decimal(b.numerator) / Decimal(b.denominator) / fact * rising * nn ** (-k - 2 * j + 1)
        rising *= (k + 2 * j - 1) * (k + 2 * j)
    return s


def dbl(v):
    """A decimal or fraction rounded once to the nearest double, as a C++ literal."""
    if isinstance(v, Fraction):
        f = v.numerator / v.denominator  # int / int rounds correctly in Python
    else:
        f = float(v)
    return repr(f)


def frac_to_double(fr):
    return fr.numerator / fr.denominator


# ---- Power series with rational coefficients (lists, index = power) ----

def mul(a, b, n):
    out = [Fraction(0)] * n
    for i, x in enumerate(a[:n]):
        if x == 0:
            continue
        for j, y in enumerate(b[: n - i]):
            out[i + j] += x * y
    return out


def inverse(a, n):
    """1/a for a[0] != 0."""
    out = [Fraction(0)] * n
    out[0] = 1 / a[0]
    for k in range(1, n):
        out[k] = -sum(a[j] * out[k - j] for j in range(1, min(k, len(a) - 1) + 1)) / a[0]
    return out


def sqrt_series(a, n):
    """sqrt(a) for a[0] = 1."""
    out = [Fraction(0)] * n
    out[0] = Fraction(1)
    for k in range(1, n):
        s = a[k] if k < len(a) else Fraction(0)
        s -= sum(out[j] * out[k - j] for j in range(1, k))
        out[k] = s / 2
    return out


def compose(a, b, n):
    """a(b(t)) for b[0] = 0."""
    out = [Fraction(0)] * n
    power = [Fraction(1)] + [Fraction(0)] * (n - 1)
    for k in range(n):
        if k < len(a) and a[k] != 0:
            for i in range(n):
                out[i] += a[k] * power[i]
        power = mul(power, b, n)
    return out


def revert(a, n):
    """The inverse function of t -> a(t), a[0] = 0, a[1] = 1, by fixed-point iteration."""
    # t = s - (a(t) - t) iterated in power series of s.
    g = [Fraction(0)] * n
    g[1] = Fraction(1)
    a_rest = [Fraction(0), Fraction(0)] + a[2:n]
    for _ in range(n):
        g_new = [Fraction(0)] * n
        g_new[1] = Fraction(1)
        corr = compose(a_rest, g, n)
        for i in range(n):
            g_new[i] -= corr[i]
        if g_new == g:
            break
        g = g_new
    return g


def temme_coefficients(orders, degree):
    """C_k(eta) of Q(a, x) = erfc(eta sqrt(a/2))/2 + e^(-a eta^2/2)/sqrt(2 pi a) sum C_k(eta) a^-k
    with lambda = x/a, eta^2/2 = lambda - 1 - ln lambda, sign(eta) = sign(lambda - 1):
    C_0 = 1/(lambda - 1) - 1/eta, C_k = (1/eta) C_(k-1)' + (-1)^k g_k/(lambda - 1), where g_k
    are the coefficients of Gamma*(a) = sum g_k a^-k (g_0 = 1, g_1 = 1/12, ...). Series in eta."""
    n = degree + 2 * orders + 6
    # eta = mu sqrt(2 (mu - ln(1 + mu))/mu^2), mu = lambda - 1
    inner = [Fraction(0)] * n  # 2 (mu - ln(1 + mu))/mu^2 = sum 2 (-1)^k mu^k/(k + 2)
    for k in range(n):
        inner[k] = Fraction(2 * (-1) ** k, k + 2)
    h = sqrt_series(inner, n)
    eta_of_mu = [Fraction(0)] + h[: n - 1]
    mu_of_eta = revert(eta_of_mu, n)  # mu = eta + eta^2/3 + ...
    # 1/mu as a Laurent series: (1/eta) r(eta), r = 1/(mu/eta)
    mu_over_eta = mu_of_eta[1:] + [Fraction(0)]
    r = inverse(mu_over_eta, n)  # 1/mu = r/eta
    # Gamma*(a) = exp(sum B_2j/(2j (2j - 1)) a^(1 - 2j)): its coefficients g_k
    m = orders + 2
    lnstar = [Fraction(0)] * m
    for j in range(1, m):
        if 2 * j - 1 < m:
            lnstar[2 * j - 1] = BERNOULLI[2 * j] / (2 * j * (2 * j - 1))
    g = [Fraction(0)] * m  # exp of the series
    g[0] = Fraction(1)
    for k in range(1, m):
        g[k] = sum(j * lnstar[j] * g[k - j] for j in range(1, k + 1)) / k
    # Laurent series as dict power -> coefficient, kept from power -1 upwards.
    def laurent_from_r(scale):
        # scale/mu = scale r/eta
        return {i - 1: scale * r[i] for i in range(n)}
    c_prev = laurent_from_r(Fraction(1))
    c_prev[-1] -= 1  # - 1/eta
    assert c_prev[-1] == 0
    del c_prev[-1]
    out = [c_prev]
    for k in range(1, orders):
        d = {}
        for p, v in c_prev.items():
            if p != 0:
                d[p - 2] = d.get(p - 2, 0) + p * v  # (1/eta) d/deta eta^p
        add = laurent_from_r((-1) ** k * g[k])
        for p, v in add.items():
            d[p] = d.get(p, 0) + v
        for p in list(d):
            if p < 0:
                assert d[p] == 0, (k, p, d[p])
                del d[p]
        c_prev = d
        out.append(d)
    return [[c.get(p, Fraction(0)) for p in range(degree + 1)] for c in out]


def main():
    out = sys.stdout
    out.write("// Generated by tools/special_function_tables.py: exact rational and 60-digit decimal\n")
    out.write("// arithmetic, each value rounded once to the nearest double.\n\n")

    gamma = euler_gamma()
    out.write("// ln Gamma(2 + e) = sum over k >= 1 of kLnGamma2Series[k - 1] e^k: (1 - gamma) e and\n")
    out.write("// (-1)^k (zeta(k) - 1)/k e^k.\n")
    out.write("constexpr f64 kLnGamma2Series[%d] = {\n" % LN_GAMMA_TERMS)
    coeffs = [1 - gamma] + [(-1) ** k * zeta_minus_one(k) / k for k in range(2, LN_GAMMA_TERMS + 1)]
    for c in coeffs:
        out.write("    %s,\n" % dbl(c))
    out.write("};\n\n")

    # Factorials as mantissa and exponent, up to the last n with n! 2^-1074 below 2^1024.
    out.write("// n! = kFactorialMantissa[n] 2^kFactorialExponent[n], the mantissa in [0.5, 1).\n")
    rows = []
    f = 1
    n = 0
    while f.bit_length() <= 1024 + 1074 + 1:
        e = f.bit_length()
        m = Fraction(f, 2 ** e)
        rows.append((n, frac_to_double(m), e))
        n += 1
        f *= n
    out.write("constexpr int kFactorialCount = %d;\n" % len(rows))
    out.write("constexpr f64 kFactorialMantissa[kFactorialCount] = {\n")
    for n, m, e in rows:
        out.write("    %s,  // %d!\n" % (repr(m), n))
    out.write("};\n")
    out.write("constexpr i32 kFactorialExponent[kFactorialCount] = {\n")
    line = "   "
    for n, m, e in rows:
        line += " %d," % e
        if len(line) > 90:
            out.write(line + "\n")
            line = "   "
    if line.strip():
        out.write(line + "\n")
    out.write("};\n\n")

    out.write("// n!! for odd n = 1, 3, ..., 299: kOddDoubleFactorials[(n - 1)/2].\n")
    out.write("constexpr f64 kOddDoubleFactorials[150] = {\n")
    v = 1
    for n in range(1, 300, 2):
        v = v * n if n > 1 else 1
        out.write("    %s,  // %d!!\n" % (repr(float(v)), n))
    out.write("};\n\n")

    temme = temme_coefficients(TEMME_ORDERS, TEMME_DEGREE)
    out.write("// Q(a, x) = erfc(eta sqrt(a/2))/2 + e^(-a eta^2/2)/sqrt(2 pi a) sum over k of C_k(eta) a^-k,\n")
    out.write("// C_k(eta) = sum over j of kGammaTemme[k][j] eta^j.\n")
    out.write("constexpr int kTemmeOrders = %d;\n" % TEMME_ORDERS)
    out.write("constexpr int kTemmeDegree = %d;\n" % TEMME_DEGREE)
    out.write("constexpr f64 kGammaTemme[kTemmeOrders][kTemmeDegree + 1] = {\n")
    for row in temme:
        out.write("    {\n")
        for c in row:
            out.write("        %s,\n" % dbl(c))
        out.write("    },\n")
    out.write("};\n\n")

    out.write("// ln((1 - e^-s)/s) = sum over k >= 1 of kLnOneMinusExpSeries[k - 1] s^k.\n")
    out.write("constexpr int kLnOneMinusExpTerms = %d;\n" % LN_ONE_MINUS_EXP_TERMS)
    out.write("constexpr f64 kLnOneMinusExpSeries[kLnOneMinusExpTerms] = {\n")
    for k in range(1, LN_ONE_MINUS_EXP_TERMS + 1):
        if k == 1:
            c = Fraction(-1, 2)
        elif k % 2:
            c = Fraction(0)
        else:
            c = BERNOULLI[k] / (k * math.factorial(k))
        out.write("    %s,\n" % dbl(c))
    out.write("};\n")


if __name__ == "__main__":
    main()
