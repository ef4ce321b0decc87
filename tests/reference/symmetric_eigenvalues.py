#!/usr/bin/env python3
"""Eigenvalues of the symmetric test matrices, computed in high precision with mpmath.

The matrices come from a 64-bit linear congruential generator that the C++ test implements
identically, so only the sorted eigenvalues need to be stored. Writes a C++ include:

    python3 tests/reference/symmetric_eigenvalues.py > tests/realarray/symmetric_eigenvalues.inc
"""
import sys

import mpmath

from lcg import Lcg
from reference_tables import header, long_lit

SIZES = (2, 5, 16, 64, 200)


def symmetric_matrix(n):
    """Lower triangle drawn column by column, mirrored; the seed depends on n only."""
    lcg = Lcg(1000 + n)
    a = mpmath.zeros(n, n)
    for j in range(n):
        for i in range(j, n):
            v = mpmath.mpf(lcg.next())
            a[i, j] = v
            a[j, i] = v
    return a


def main():
    mpmath.mp.dps = 40
    out = sys.stdout
    out.write(header("symmetric_eigenvalues.py", "mpmath %s, 40 digits" % mpmath.__version__, do_not_edit=False))
    out.write("// Sorted eigenvalues of the generated symmetric matrices, one table per size.\n")
    for n in SIZES:
        values = sorted(mpmath.eigsy(symmetric_matrix(n), eigvals_only=True))
        out.write("constexpr double kSymmetricEigenvalues%d[%d] = {\n" % (n, n))
        for v in values:
            out.write("    %s,\n" % long_lit(v))
        out.write("};\n")


if __name__ == "__main__":
    main()
