#!/usr/bin/env python3
"""Summarises a folder of COMTRADE records on Dask's distributed scheduler, one JSON line per record.

    PYTHONPATH=build/python python3 examples/dask_archive.py RECORDS/ > rows.jsonl        # a LocalCluster
    PYTHONPATH=build/python python3 examples/dask_archive.py RECORDS/ --scheduler tcp://host:8786

The same code runs here on a LocalCluster and on a cluster's scheduler: each task reads a chunk of records
with the `ondalis` module (on the workers, which must see the same paths and import the module) and
returns plain rows; the client writes them sorted by path. Unreadable records are rows with their code.
"""

import argparse
import json
import os
import sys

RECORD_EXTENSIONS = (".cfg", ".cff")


def find_records(folder):
    """Every .cfg and .cff under folder, any letter case, each folder entered once, sorted."""
    found = []
    seen = set()
    for root, dirs, files in os.walk(folder, followlinks=True):
        st = os.stat(root)
        if (st.st_dev, st.st_ino) in seen:
            dirs[:] = []
            continue
        seen.add((st.st_dev, st.st_ino))
        found.extend(os.path.join(root, name) for name in files if name.lower().endswith(RECORD_EXTENSIONS))
    return sorted(found)


def summarise_one(path):
    """One record's row: its identification and counts as `ondalis-cli info` names them, the largest
    magnitude of its analog values and what the disturbance summary (`ondalis-cli summary`) finds: fault
    type, inception and duration; a record that cannot be read gives its code and message."""
    import numpy
    import ondalis

    try:
        record = ondalis.load(path, tolerant=True)
    except ondalis.LoadError as error:
        return {"file": path, "code": error.code, "error": str(error)}
    info = record.info
    analog = record.analog
    peak = float(numpy.nanmax(numpy.abs(analog))) if analog.size and not numpy.isnan(analog).all() else None
    summary = record.summary()
    inception = summary.get("inception")
    return {
        "file": path,
        "code": 0,
        "station": info["station"],
        "recDevId": info["recDevId"],
        "revYear": info["revYear"],
        "first": info["first"],
        "trigger": info["trigger"],
        "sampRate": info["sampRate"],
        "endSamp": info["endSamp"],
        "analogCh": info["analogCh"],
        "digitalCh": info["digitalCh"],
        "reading": info.get("reading", "strict"),
        "encoding": info["encoding"],
        "peakAbs": peak,
        "faultType": summary.get("faultType"),
        "inceptionMs": inception["ms"] if inception else None,
        "durationMs": summary.get("durationMs"),
    }


def summarise_chunk(paths):
    return [summarise_one(path) for path in paths]


def summarise(paths, client, chunk=64, timeout=None):
    """The rows of paths, read on the client's cluster in chunks of `chunk` records, sorted by path."""
    from distributed import wait

    chunks = [paths[i:i + chunk] for i in range(0, len(paths), chunk)]
    futures = client.map(summarise_chunk, chunks, pure=False)
    wait(futures, timeout=timeout)
    rows = [row for part in client.gather(futures) for row in part]
    return sorted(rows, key=lambda row: row["file"])


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--scheduler", help="a running scheduler's address; else a LocalCluster here")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1, help="LocalCluster workers")
    parser.add_argument("--chunk", type=int, default=64, help="records per task")
    args = parser.parse_args(argv)

    from distributed import Client, LocalCluster

    paths = find_records(args.folder)
    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        for row in summarise(paths, client, chunk=args.chunk):
            sys.stdout.write(json.dumps(row, ensure_ascii=False) + "\n")
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
