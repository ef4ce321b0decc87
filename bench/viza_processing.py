#!/usr/bin/python3
"""The processing road of bench/viza_processing.cpp as a short NumPy/SciPy script, the yardstick
of its ratios.

On the same generated Bruker folders it runs the same steps: normalise, remove the digital
filter's delay, a cos^2 window over four mean decays and a 2 Hz Gaussian window, zero filling
to twice the points, the Fourier transform, a simplex phase correction of the first block
applied to every block, the ablative baseline, the signal columns of the first block (the
derivative of its magnitude against the noise of that derivative, short gaps closed, regions
widened) and the Bayesian transform on a 128-point logarithmic D grid in matrix form. Reading
the folder is not timed. It also times the transform alone on 65536 columns.

    viza_processing.py DIR [--repetitions N] [--compare BENCH.json ...]

DIR holds the folders "ramp", "list", "crowded" and "large" that bench_viza_processing writes
(32 x 32768 points with ten lines, 16 x 32768 points whose lines fill 45% of the columns, and
64 x 131072 points with about 75% of the columns kept). With --compare it reads the Google
Benchmark JSON files of the C++ runs (one or more processes per set, each with one or more runs
of the road) and prints the ratios.
"""
import argparse
import json
import os
import re
import statistics
import time

import numpy as np
from scipy import optimize, signal

GAMMA = 267.5153361426958  # proton, 1e6 rad/(s T), as the program's VIZA step


def acqus_values(path):
    text = open(path).read()
    scalars = dict(re.findall(r"##\$(\w+)= *([^\n(<][^\n]*)", text))
    arrays = {}
    for name, body in re.findall(r"##\$(\w+)= *\(0\.\.\d+\)\n((?:[^#][^\n]*\n)+)", text):
        arrays[name] = [float(v) for v in body.split()]
    programs = dict(re.findall(r"##\$(\w+)= *<([^>]*)>", text))
    return scalars, arrays, programs


def read_folder(folder):
    """The FIDs as complex blocks and what the steps need: dwell, group delay, b factors."""
    scalars, arrays, programs = acqus_values(os.path.join(folder, "acqus"))
    td = int(scalars["TD"])
    blocks = int(acqus_values(os.path.join(folder, "acqu2s"))[0]["TD"])
    order = ">" if int(scalars["BYTORDA"]) == 1 else "<"
    kind = "f8" if int(scalars["DTYPA"]) == 2 else "i4"
    raw = np.fromfile(os.path.join(folder, "ser"), dtype=order + kind)
    per_block = raw.size // blocks
    raw = raw.reshape(blocks, per_block)[:, :td].astype(np.float64)
    fid = raw[:, 0::2] + 1j * raw[:, 1::2]
    sw = float(scalars["SW_h"])
    p30 = arrays["P"][30] * 1e-6
    d16, d20 = arrays["D"][16], arrays["D"][20]
    assert programs["PULPROG"].startswith(("ledbp", "stebp"))
    delta, big_delta = 2 * p30, d20 - d16 / 2
    gradients = np.loadtxt(os.path.join(folder, "difflist"))[:blocks]
    f = (GAMMA * delta) ** 2 * (big_delta - delta / 3)
    return {
        "fid": fid,
        "dw": 1.0 / sw,
        "group_delay": float(scalars["GRPDLY"]),
        "b": gradients**2 * f * 1e4,
    }


# ---- FID processing ---------------------------------------------------------------------


def mean_decay_points(z):
    """The decay measure of the program's cos^2 window: rounds over a shrinking head."""
    m = z.size
    while True:
        power = (z[:m] * z[:m].conj()).real
        amplitude = np.sqrt(power)
        index = np.arange(m)
        value = np.sqrt((index @ amplitude / amplitude.sum()) * (2 * (index @ power) / power.sum()))
        if 5 * value >= m:
            return value
        m = int(4.5 * value)


def process_fids(data):
    fid = data["fid"].copy()
    n = fid.shape[1]
    strongest = np.argmax(np.abs(fid).max(axis=1))
    fid *= 1.0 / np.abs(fid[strongest].real).max()
    d = int(round(data["group_delay"]))
    fid[:, d : 2 * d] -= fid[:, d - 1 :: -1][:, :d]
    fid[:, : n - d] = fid[:, d:]
    fid[:, n - d :] = 0
    fid[:, 0] *= 0.85
    dw = data["dw"]
    t = dw / 2 + dw * np.arange(n)
    strongest = np.argmax(np.abs(fid).max(axis=1))
    cutoff = min(4 * (t[0] + mean_decay_points(fid[strongest]) * dw), t[-1])
    window = np.where(t > cutoff, 0.0, np.cos(np.pi * t / (2 * cutoff)) ** 2)
    window *= np.exp(-((np.pi * 2.0) ** 2) / (4 * np.log(2)) * t**2)
    filled = np.zeros((fid.shape[0], 2 * n), complex)
    filled[:, :n] = fid * window
    spectra = np.fft.fftshift(np.fft.ifft(filled, axis=1), axes=1) * np.sqrt(2 * n)
    return phase(spectra)


def phase(spectra):
    """Zero- and first-order phase of the first block by the simplex, applied to all blocks."""
    n = spectra.shape[1]
    reference = spectra[0]
    x = np.arange(n) / n - 0.5
    ph0 = np.angle(reference[np.argmax(np.abs(reference))])

    def objective(p):
        re = (reference * np.exp(-1j * (p[1] + p[0] * x))).real
        negative = re[re < 0]
        return 100.0 * (negative @ negative) - (re @ re - negative @ negative)

    start = np.array([0.0, ph0])
    result = optimize.minimize(
        objective,
        start,
        method="Nelder-Mead",
        options={"initial_simplex": [start, start + [1, 0], start + [0, 1]], "xatol": 1e-5, "fatol": 1e-5,
                 "maxfev": 1000},
    )
    ph1, ph0 = result.x
    return spectra * np.exp(-1j * (ph0 + ph1 * x))


def ablative_baseline(spectra, width=100, passes=4):
    """Forward and backward exponential smoothing, the lower of the two, four times."""
    alpha = 1.2345 / width
    real = spectra.real.copy()
    b = real.copy()
    for _ in range(passes):
        forward = signal.lfilter([alpha], [1, alpha - 1], b, axis=1, zi=(1 - alpha) * b[:, :1])[0]
        backward = signal.lfilter([alpha], [1, alpha - 1], b[:, ::-1], axis=1, zi=(1 - alpha) * b[:, -1:])[0]
        b = np.minimum(forward, backward[:, ::-1])
    return real - b + 1j * spectra.imag


# ---- VIZA -------------------------------------------------------------------------------


def signal_columns(spectrum, threshold=7.0):
    n = spectrum.size
    w = max(n // 50, 10)
    derivative = signal.savgol_filter(np.abs(spectrum), 17, 3, deriv=1)
    sigma = derivative.std()
    for _ in range(100):
        kept = derivative[np.abs(derivative) < 3 * sigma]
        new = kept.std(ddof=1)
        if new == sigma:
            break
        sigma = new
    flags = np.abs(derivative) >= threshold * sigma
    # Close gaps shorter than w between flagged runs, then widen every run by w // 3.
    edges = np.flatnonzero(np.diff(np.concatenate(([0], flags.astype(np.int8), [0]))))
    starts, ends = edges[0::2], edges[1::2]
    if starts.size == 0:
        return flags
    opens = np.concatenate(([True], starts[1:] - ends[:-1] >= w))
    closes = np.concatenate((opens[1:], [True]))
    starts, ends = starts[opens], ends[closes]
    e = w // 3
    out = np.zeros(n, bool)
    for a, b in zip(np.maximum(starts - e, 0), np.minimum(ends + e, n)):
        out[a:b] = True
    return out


def bayesian_transform(y, b, trials, k=1.0):
    """Residual of the best amplitude for every trial and column, as matrices."""
    e = np.exp(-np.outer(trials, b))
    see = (e * e).sum(axis=1)[:, None]
    sey = e @ y
    amplitude = sey / see
    residual = (y * y).sum(axis=0)[None, :] - 2 * amplitude * sey + amplitude * amplitude * see
    rmin, rmax = residual.min(axis=0), residual.max(axis=0)
    spread = np.where(rmax != rmin, rmax - rmin, 1.0)
    x = 1000.0 * k * (rmin - residual) / spread
    return np.where(x < -5, 0.0, y[0] * np.exp(np.maximum(x, -5.0))).clip(min=0.0)


def viza(spectra, b, trials=128):
    kept = signal_columns(spectra[0])
    grid = np.geomspace(1e-8, 2.5e-5, trials)
    y = spectra.real[:, kept]
    out = np.zeros((trials, spectra.shape[1]))
    out[:, kept] = bayesian_transform(y, b, grid)
    return out, int(kept.sum())


# ---- Timing -----------------------------------------------------------------------------


def times_of(run, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return times


def median_time(run, repetitions):
    return statistics.median(times_of(run, repetitions))


def spread(times):
    """Median and range of a list of times, as the comparison prints them."""
    return f"{statistics.median(times):.3f} s ({min(times):.3f}-{max(times):.3f})"


MODES = ("ramp", "list", "crowded", "large")


def measure(folder_root, repetitions):
    results = {}
    for mode in MODES:
        if not os.path.isdir(os.path.join(folder_root, mode)):
            continue
        data = read_folder(os.path.join(folder_root, mode))
        kept = []

        def road():
            spectra = ablative_baseline(process_fids(data))
            kept.append(viza(spectra, data["b"])[1])

        times = times_of(road, repetitions)
        results[mode] = {"road_s": statistics.median(times), "road_times": times, "kept_columns": kept[-1]}
    rng = np.random.default_rng(1)
    steps, columns = 32, 65536
    g = np.linspace(2.0, 50.0, steps)
    b = g * g * 0.0141 * 1e4
    d = 1e-7 * (1 + np.arange(columns) % 200)
    y = 100.0 * np.exp(-np.outer(b, d)) + rng.uniform(-0.5, 0.5, (steps, columns))
    grid = np.geomspace(1e-8, 2.5e-5, 128)
    results["transform_s"] = median_time(lambda: bayesian_transform(y, b, grid), repetitions)
    return results


def median_of(benchmarks, name, key):
    """The median aggregate of a Google Benchmark run (or its single run) for one value."""
    rows = [b for b in benchmarks if b["run_name"] == name]
    medians = [b for b in rows if b.get("aggregate_name") == "median"]
    row = (medians or rows)[0]
    if key == "real_time":
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[row["time_unit"]]
        return row["real_time"] * scale
    return row[key]


def road_seconds(run):
    return run["fid_s"] + run["viza_s"]


def print_road(mode, runs, results):
    """One set: its first runs in fresh processes against the runs after them, the import, the
    FID script and the VIZA line of the first runs, memory, and NumPy on the same data."""
    first = [b for b in runs if b["run_in_process"] == 1]
    again = [b for b in runs if b["run_in_process"] > 1]
    median = statistics.median
    first_road = [road_seconds(b) for b in first]
    numpy_s = results[mode]["road_s"] if mode in results else float("nan")
    line = f"{'road, ' + mode:28s} {median(first_road):10.3f} {numpy_s:10.3f} {median(first_road) / numpy_s:7.3f}   "
    line += f"first run of {len(first)} fresh processes {spread(first_road)}"
    if again:
        again_road = [road_seconds(b) for b in again]
        line += f"; run again {spread(again_road)} ({len(again)} runs), first / again {median(first_road) / median(again_road):.2f}"
    print(line)
    for label, key in (("load", "load_s"), ("FID script", "fid_s"), ("VIZA line", "viza_s")):
        print(f"{'':28s} {label:11s} first {spread([b[key] for b in first])}"
              + (f", again {spread([b[key] for b in again])}" if again and key != "load_s" else ""))
    cpu = [b["road_cpu_s"] for b in first]
    faults = [b["road_faults"] for b in first]
    print(f"{'':28s} processor   first {spread(cpu)}"
          + (f", again {spread([b['road_cpu_s'] for b in again])}" if again else "")
          + f"; page faults first {median(faults):.0f}"
          + (f", again {median([b['road_faults'] for b in again]):.0f}" if again else ""))
    peak = [max(b["peak_rss_MB"] for b in runs if b["process"] == p) for p in {b["process"] for b in runs}]
    print(f"{'':28s} memory      peak {median(peak):.0f} MB ({min(peak):.0f}-{max(peak):.0f}); data tree with its "
          f"snapshots {median(b['tree_MB'] for b in runs):.0f} MB, of it in memory "
          f"{median(b['tree_resident_MB'] for b in runs):.0f} MB; kept columns {median(b['kept_columns'] for b in runs):.0f}"
          + (f" (NumPy {results[mode]['kept_columns']}, NumPy runs {spread(results[mode]['road_times'])})"
             if mode in results else ""))


def compare(results, files):
    benchmarks = []
    for process, path in enumerate(files):
        for b in json.load(open(path))["benchmarks"]:
            b["process"] = process
            benchmarks.append(b)
    names = {b["run_name"] for b in benchmarks}
    print(f"\n{'run':28s} {'ours':>10s} {'NumPy':>10s} {'ratio':>7s}   notes (medians, ranges of the runs)")
    first_road = {}
    covered = ("cover_8192", "cover_32768", "cover_131072")
    first_fid = {}
    for mode in MODES + ("pcbc_crowded",) + tuple(m for c in covered for m in (c, "pcbc_" + c)):
        name = f"BM_Road/{mode}/iterations:1/manual_time"
        runs = [b for b in benchmarks if b["run_name"] == name and b.get("run_type") == "iteration"]
        if runs:
            print_road(mode, runs, results)
            first_road[mode] = statistics.median(road_seconds(b) for b in runs if b["run_in_process"] == 1)
            first_fid[mode] = statistics.median(b["fid_s"] for b in runs if b["run_in_process"] == 1)
    # The crowded set's baseline mode PcBc against the default ablative one, on the same road.
    if "crowded" in first_road and "pcbc_crowded" in first_road:
        print(f"{'PcBc / ablative, crowded':28s} {first_road['pcbc_crowded'] / first_road['crowded']:10.2f}   "
              "first runs, the road with baseline mode PcBc against the default")
    # The FID script with baseline mode PcBc against the ablative one, at three sizes.
    for mode in covered:
        if mode in first_fid and "pcbc_" + mode in first_fid:
            print(f"{'PcBc / ablative, ' + mode:28s} {first_fid['pcbc_' + mode] / first_fid[mode]:10.2f}   "
                  "first runs, the FID script with baseline mode PcBc against the default")
    for mode, label in ((2, "square-root spaced"), (0, "explicit")):
        name = f"BM_Transform/{mode}/real_time"
        if name not in names:
            continue
        ours = median_of(benchmarks, name, "real_time")
        print(f"{'transform, ' + label:28s} {ours:10.3f} {results['transform_s']:10.3f} "
              f"{ours / results['transform_s']:7.3f}   65536 columns, 32 steps, 128 trials")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--compare", nargs="*", default=[])
    args = parser.parse_args()
    results = measure(args.folder, args.repetitions)
    print("NumPy/SciPy, median of", args.repetitions, "runs:", json.dumps(results))
    if args.compare:
        compare(results, args.compare)


if __name__ == "__main__":
    main()
