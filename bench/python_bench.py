#!/usr/bin/python3
"""The Python module against a pure-Python reader, and load_many against the cores.

  PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--cli build/bin/ondalis-cli] [--corpus DIR]

1. The "dfr" record (64 analog and 64 status channels, 10 kHz, 20 s, BINARY) into numpy: ondalis.load(...).analog
   and .status against a reader written here the way pure-Python readers work: a struct unpack per data record,
   every value scaled in Python, the lists made arrays at the end. Target: at least 20 x faster, in one run.
2. load_many over 64 copies of the corpus's readable records, with 1 thread and with one per core.
"""

import argparse
import os
import pathlib
import struct
import subprocess
import sys
import time

import numpy as np

import ondalis

ROOT = pathlib.Path(__file__).resolve().parent.parent


def pure_python_read(cfg_path):
    """A BINARY record the way a pure-Python reader takes it: the configuration's fields split by hand, then
    one struct unpack per data record and a x raw + b per value."""
    lines = pathlib.Path(cfg_path).read_text(encoding="latin-1").splitlines()
    counts = lines[1].split(",")
    analog_n, status_n = int(counts[1].strip()[:-1]), int(counts[2].strip()[:-1])
    scales = []
    for line in lines[2:2 + analog_n]:
        fields = line.split(",")
        scales.append((float(fields[5]), float(fields[6])))
    words = (status_n + 15) // 16
    record = struct.Struct("<II%dh%dH" % (analog_n, words))
    analog = [[] for _ in range(analog_n)]
    status = [[] for _ in range(status_n)]
    samples, stamps = [], []
    data = pathlib.Path(cfg_path).with_suffix(".dat").read_bytes()
    for values in record.iter_unpack(data[: len(data) // record.size * record.size]):
        samples.append(values[0])
        stamps.append(values[1])
        for c in range(analog_n):
            a, b = scales[c]
            analog[c].append(a * values[2 + c] + b)
        for d in range(status_n):
            status[d].append((values[2 + analog_n + d // 16] >> (d % 16)) & 1)
    return np.array(analog, dtype=np.float64), np.array(status, dtype=np.uint8)


def best_of(runs, fn):
    times, result = [], None
    for _ in range(runs):
        start = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - start)
    return min(times), result


def dfr_record(cli, folder):
    base = folder / "dfr-binary"
    if not base.with_suffix(".cfg").exists() or not base.with_suffix(".dat").exists():
        subprocess.run([cli, "generate", str(base), "--type", "binary", "--analog", "64", "--digital", "64", "--rate",
                        "10000", "--frequency", "50", "--duration", "20"], check=True, stdout=subprocess.DEVNULL)
    return base.with_suffix(".cfg")


def bench_numpy(cfg):
    def ours():
        r = ondalis.load(cfg)
        return r.analog, r.status

    t_ours, (analog, status) = best_of(3, ours)
    t_python, (py_analog, py_status) = best_of(1, lambda: pure_python_read(cfg))
    assert np.array_equal(analog, py_analog) and np.array_equal(status, py_status), "the two readers disagree"
    print("dfr into numpy: ondalis %.3f s, pure Python %.2f s: %.1f x faster (target >= 20)" %
          (t_ours, t_python, t_python / t_ours))


def readable(corpus):
    paths = []
    for p in sorted(corpus.rglob("*")):
        if p.suffix.lower() in (".cfg", ".cff") and p.is_file():
            try:
                ondalis.load(p, tolerant=True)
                paths.append(p)
            except ondalis.LoadError:
                pass
    return paths


def bench_many(corpus):
    paths = readable(corpus)
    if not paths:
        print("load_many: no corpus at %s" % corpus)
        return
    paths = paths * 64
    cores = os.cpu_count() or 1
    base = None
    for threads in sorted({1, 2, 4, 8, cores}):
        if threads > cores:
            continue
        t, n = best_of(3, lambda: sum(1 for _ in ondalis.load_many(paths, threads=threads, tolerant=True)))
        base = base or t
        print("load_many, %d records, %2d threads: %.3f s, %.1f x one thread" % (n, threads, t, base / t))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=str(ROOT / "build" / "bin" / "ondalis-cli"))
    parser.add_argument("--corpus", default=os.environ.get("ONDALIS_CORPUS", str(ROOT.parent / "shared" / "corpus")))
    parser.add_argument("--dir", default=os.environ.get("ONDALIS_BENCH_DIR", "/tmp/ondalis-bench"))
    args = parser.parse_args()
    folder = pathlib.Path(args.dir)
    folder.mkdir(parents=True, exist_ok=True)
    print("python %s, numpy %s, %d cores" % (sys.version.split()[0], np.__version__, os.cpu_count() or 1))
    bench_numpy(dfr_record(args.cli, folder))
    bench_many(pathlib.Path(args.corpus))


if __name__ == "__main__":
    main()
