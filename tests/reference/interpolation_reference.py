#!/usr/bin/env python3
"""Reference values from NumPy and SciPy for the table interpolation, spline and peak-picking
tests: numpy.interp for the linear table lookup, scipy.interpolate.CubicSpline with natural
and with clamped ends for the cubic spline, and scipy.signal.find_peaks with a prominence
threshold for peak picking with hysteresis on a signal of separated peaks (where both
definitions confirm the same extremes). Writes a C++ include:

    /usr/bin/python3 tests/reference/interpolation_reference.py > tests/realarray/interpolation_reference.inc
"""
import math
import sys

import numpy
import scipy
from scipy.interpolate import CubicSpline
from scipy.signal import find_peaks

from lcg import Lcg
from reference_tables import c_array, header

# An uneven table of a smooth function and queries inside, at the knots and outside.
KNOTS_X = [0.0, 0.3, 0.7, 1.6, 2.0, 2.9, 3.1, 4.0, 5.5, 6.0]
KNOTS_Y = [math.sin(x) + 0.25 * x for x in KNOTS_X]
QUERIES = [-0.5, 0.0, 0.1, 0.3, 0.55, 1.0, 1.6, 2.45, 3.0, 3.1, 3.9, 4.75, 5.99, 6.0, 6.5]
SLOPE0, SLOPEN = 1.5, -0.75


def peak_signal():
    """Five Gaussian lines of different heights and widths on a slope, with small uniform
    noise from the shared generator: 400 samples."""
    lcg = Lcg(77)
    lines = [(60, 1.0, 6), (130, 0.45, 10), (200, 2.0, 4), (270, 0.8, 15), (340, 1.4, 7)]
    y = []
    for i in range(400):
        v = 0.001 * i
        for centre, height, width in lines:
            v += height * math.exp(-0.5 * ((i - centre) / width) ** 2)
        y.append(v + 0.01 * lcg.next())
    return y


PEAK_DELTA = 0.2


def main():
    out = sys.stdout
    out.write(header("interpolation_reference.py", "NumPy %s, SciPy %s" % (numpy.__version__, scipy.__version__),
                     do_not_edit=False))
    out.write(c_array("kKnotsX", KNOTS_X))
    out.write(c_array("kKnotsY", KNOTS_Y))
    out.write(c_array("kQueries", QUERIES))
    out.write("constexpr double kClampedSlope0 = %r, kClampedSlopeN = %r;\n" % (SLOPE0, SLOPEN))
    out.write("// numpy.interp: the broken line, held at the end values outside.\n")
    out.write(c_array("kInterpLinear", numpy.interp(QUERIES, KNOTS_X, KNOTS_Y)))
    out.write("// CubicSpline, natural ends and clamped ends; outside, the end pieces continue.\n")
    natural = CubicSpline(KNOTS_X, KNOTS_Y, bc_type="natural", extrapolate=True)
    out.write(c_array("kCubicNatural", natural(QUERIES)))
    clamped = CubicSpline(KNOTS_X, KNOTS_Y, bc_type=((1, SLOPE0), (1, SLOPEN)), extrapolate=True)
    out.write(c_array("kCubicClamped", clamped(QUERIES)))
    y = peak_signal()
    out.write("// find_peaks with prominence above the hysteresis threshold, of the signal and of its\n")
    out.write("// negative (the valleys between the lines).\n")
    out.write("constexpr double kPeakDelta = %r;\n" % PEAK_DELTA)
    out.write(c_array("kPeakSignal", y))
    maxima = find_peaks(y, prominence=PEAK_DELTA)[0]
    minima = find_peaks([-v for v in y], prominence=PEAK_DELTA)[0]
    out.write(c_array("kPeakMaxima", maxima, "unsigned long long"))
    out.write(c_array("kPeakMinima", minima, "unsigned long long"))


if __name__ == "__main__":
    main()
