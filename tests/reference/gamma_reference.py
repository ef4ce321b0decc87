#!/usr/bin/env python3
"""Reference values of ln|Gamma|, Gamma and factorials, computed with mpmath at 40 digits.

Writes a C++ include:

    python3 tests/reference/gamma_reference.py > tests/scalar/gamma_reference.inc
"""
import sys

import mpmath

from reference_tables import decimal_lit, header, long_lit

# Arguments of ln|Gamma(x)|: both sides of the reflection switch 2^-26, the recurrence range
# below 8.5, the series range, and negative arguments between the poles.
GAMMALN_ARGS = [
    2.0 ** -30, 2.0 ** -26 * 1.5, 1e-6, 1e-3, 0.1, 0.25, 0.5, 0.75, 0.999, 1.0, 1.001, 1.5, 1.999,
    2.0, 2.5, 3.0, 3.7, 5.5, 8.0, 8.4999, 8.5, 8.5001, 10.0, 12.25, 20.0, 33.3, 100.0, 171.5,
    1000.0, 12345.678, 1e6, 1e10, 1e15, 1e100, -1e-9, -2.0 ** -30, -0.001, -0.5, -0.999, -1.5, -2.5,
    -3.25, -10.5, -20.000001, -100.25, -170.5,
]
GAMMA_ARGS = [0.5, 1.0, 3.5, 10.0, 25.5, 100.0, 170.0, 171.0, 1e-8, -0.5, -1.5, -2.25, -7.5, -20.5, -100.5]
FACTORIALS = [21, 22, 25, 30, 50, 69, 100, 150, 169, 170]
FACTORIAL_LNS = [21, 25, 100, 1000, 100000, 1000000000]


def table(out, name, rows):
    out.write("constexpr ArgValue %s[] = {\n" % name)
    for x, v in rows:
        out.write("    {%s, %s},\n" % (decimal_lit(x), long_lit(v)))
    out.write("};\n")


def main():
    mpmath.mp.dps = 40
    out = sys.stdout
    out.write(header("gamma_reference.py", "mpmath %s, 40 digits" % mpmath.__version__, do_not_edit=False))
    table(out, "kGammaLnReference",
          [(x, mpmath.log(abs(mpmath.gamma(mpmath.mpf(x))))) for x in GAMMALN_ARGS])
    table(out, "kGammaReference", [(x, mpmath.gamma(mpmath.mpf(x))) for x in GAMMA_ARGS])
    table(out, "kFactorialReference", [(n, mpmath.factorial(n)) for n in FACTORIALS])
    table(out, "kFactorialLnReference", [(n, mpmath.loggamma(n + 1)) for n in FACTORIAL_LNS])


if __name__ == "__main__":
    main()
