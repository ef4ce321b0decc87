"""Shared writer of the accuracy-map tables (tests/scalar/accuracy_map.h reads them): rows
{function, region, x, y, z, w, expected, scale, tolerance}, with exact doubles written as
hexadecimal literals and values beyond the doubles as infinities."""

import mpmath

from reference_tables import header, lit, to_double


class Rows:
    def __init__(self):
        self.rows = []

    def add(self, function, region, args, expected, scale, tolerance):
        x, y, z, w = (list(args) + [0.0, 0.0, 0.0, 0.0])[:4]
        self.rows.append((function, region, float(x), float(y), float(z), float(w), to_double(expected),
                          to_double(abs(scale)), float(tolerance)))

    def write(self, path, script):
        with open(path, "w") as f:
            f.write(header(script, "mpmath %s, 40 digits" % mpmath.__version__))
            f.write("// {function, region, x, y, z, w, expected, scale, tolerance in eps of the scale}\n")
            for name, region, x, y, z, w, want, scale, tol in self.rows:
                f.write('{"%s", "%s", %s, %s, %s, %s, %s, %s, %g},\n'
                        % (name, region, lit(x), lit(y), lit(z), lit(w), lit(want), lit(scale), tol))
        print("wrote %d rows to %s" % (len(self.rows), path))
