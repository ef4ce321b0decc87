#!/usr/bin/env python3
"""Reference values for the discrete Fourier transform of the spectral arrays, written once as a
C++ table include:

    /usr/bin/python3 tests/reference/fourier_reference.py   (needs python3-numpy and python3-mpmath)

writes tests/spectra/fourier_reference.inc.

Conventions checked (n a power of two, zero frequency at index n/2):
    forward  X_k = n^-1/2 sum_j x_j exp(+2 pi i j (k - n/2) / n)
    inverse  y_j = n^-1/2 sum_k x_k exp(-2 pi i (k - n/2) j / n)

Input data: n complex points from a 64-bit linear congruential generator that the test
implements too (state' = state * 6364136223846793005 + 1442695040888963407 mod 2^64, seeded
with 0x9E3779B97F4A7C15 xor n; each draw is (state >> 11) * 2^-53 * 2 - 1; the real part of
point j is drawn before its imaginary part).

Contents, for both directions:
- every output of n = 1, 2, 4, ..., 64, as exact sums in mpmath at 40 digits;
- for n = 128 ... 65536, eight bins (0, 1, n/2 - 1, n/2, n/2 + 1, n - 1 and two drawn from the
  generator), likewise exact;
- for every n, a checksum sum_k w_k X_k with weights w_k drawn from the generator (seeded with
  0x243F6A8885A308D3 xor n), from numpy's double-precision FFT with the sum accumulated in
  mpmath; numpy's own error is near 1e-16 of the largest output, far inside the test's
  tolerance of 1e-13.
"""

import mpmath
import numpy
from mpmath import mp, mpf, mpc

from lcg import Lcg
from reference_tables import decimal_lit, header, table_path

mp.dps = 40

OUT = table_path("spectra", "fourier_reference.inc")


def data(n):
    g = Lcg(0x9E3779B97F4A7C15 ^ n)
    re, im = [], []
    for _ in range(n):
        re.append(g.next())
        im.append(g.next())
    return re, im


def weights(n):
    g = Lcg(0x243F6A8885A308D3 ^ n)
    return [g.next() for _ in range(n)]


def roots(n):
    return [mpmath.expjpi(mpf(2 * m) / n) for m in range(n)]  # e^{2 pi i m / n}


def exact_bin(x, n, k, root, inverse):
    """One output of the transform, summed exactly (to 40 digits)."""
    h = n // 2
    s = mpc(0)
    for j in range(n):
        if inverse:
            m = (-(j - h) * k) % n  # input index j carries frequency j - n/2
        else:
            m = (j * (k - h)) % n
        s += x[j] * root[m]
    return s / mpmath.sqrt(n)


def numpy_transform(re, im, inverse):
    x = numpy.array(re) + 1j * numpy.array(im)
    n = len(re)
    if inverse:
        # y_j = n^-1/2 sum_k x_k e^{-2 pi i (k - n/2) j / n}: undo the shift, then a plain DFT
        return numpy.fft.fft(numpy.fft.ifftshift(x)) / numpy.sqrt(n)
    return numpy.fft.fftshift(numpy.fft.ifft(x) * numpy.sqrt(n))


def selected_bins(n):
    g = Lcg(0x13198A2E03707344 ^ n)
    h = n // 2
    bins = [0, 1, h - 1, h, h + 1, n - 1]
    bins += [int((g.next() + 1) / 2 * n) % n for _ in range(2)]
    return sorted(set(bins))


def main():
    full, bins, sums = [], [], []
    for e in range(17):
        n = 1 << e
        re, im = data(n)
        x = [mpc(a, b) for a, b in zip(re, im)]
        root = roots(n)
        for inverse in (0, 1):
            ks = range(n) if n <= 64 else selected_bins(n)
            for k in ks:
                v = exact_bin(x, n, k, root, inverse)
                row = (n, inverse, k, decimal_lit(v.real), decimal_lit(v.imag))
                (full if n <= 64 else bins).append(row)
            y = numpy_transform(re, im, inverse)
            w = weights(n)
            sr = mpmath.fsum(mpf(wk) * mpf(float(yk.real)) for wk, yk in zip(w, y))
            si = mpmath.fsum(mpf(wk) * mpf(float(yk.imag)) for wk, yk in zip(w, y))
            scale = max(abs(complex(v)) for v in y) * sum(abs(wk) for wk in w)
            sums.append((n, inverse, decimal_lit(sr), decimal_lit(si), decimal_lit(scale)))
        print("n =", n, flush=True)

    with open(OUT, "w") as f:
        f.write(header("fourier_reference.py"))
        f.write("// {n, inverse, bin, re, im}: exact outputs (all bins up to n = 64, then selected bins).\n")
        f.write("static const FourierBin kFourierBins[] = {\n")
        for r in full + bins:
            f.write("    {%d, %d, %d, %s, %s},\n" % r)
        f.write("};\n\n")
        f.write("// {n, inverse, sum w_k re X_k, sum w_k im X_k, max|X| * sum|w_k|}.\n")
        f.write("static const FourierChecksum kFourierChecksums[] = {\n")
        for r in sums:
            f.write("    {%d, %d, %s, %s, %s},\n" % r)
        f.write("};\n")


if __name__ == "__main__":
    main()
