"""examples/dask_archive.py on a LocalCluster of two workers over the public records, its rows held
against `ondalis-cli info`; skipped without Dask or without the records, and bounded in time."""

import importlib.util
import json
import os
import pathlib
import subprocess

import pytest

from conftest import ROOT

pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")

# A cluster that does not come up, or tasks that hang, fail the test instead of the CI job's limit.
TIMEOUT_S = 120


def _example():
    found = importlib.util.spec_from_file_location("dask_archive", ROOT / "examples" / "dask_archive.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def _corpus():
    folder = pathlib.Path(os.environ.get("ONDALIS_CORPUS", str(ROOT.parent / "shared" / "corpus")))
    if not folder.is_dir():
        pytest.skip("no corpus at " + str(folder))
    return folder


def test_rows_of_a_local_cluster_match_info(cli):
    example = _example()
    paths = example.find_records(str(_corpus()))
    assert paths, "the corpus holds records"
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                       timeout=TIMEOUT_S)
    try:
        with distributed.Client(cluster, timeout=TIMEOUT_S) as client:
            assert len(client.scheduler_info()["workers"]) == 2
            rows = example.summarise(paths, client, chunk=8, timeout=TIMEOUT_S)
    finally:
        cluster.close()

    assert [row["file"] for row in rows] == sorted(paths)
    done = cli("info", "--jsonl", "--tolerant", *paths, check=False)
    expected = {line["file"]: line for line in map(json.loads, done.stdout.decode().splitlines())}
    assert set(expected) == set(paths)
    keys = ("station", "recDevId", "revYear", "first", "trigger", "sampRate", "endSamp", "analogCh", "digitalCh",
            "encoding")
    readable = 0
    for row in rows:
        info = expected[row["file"]]
        assert row["code"] == info["code"], row["file"]
        if row["code"] != 0:
            continue
        readable += 1
        assert {k: row[k] for k in keys} == {k: info[k] for k in keys}, row["file"]
        assert row["reading"] == info["reading"], row["file"]
    assert readable > 0

    # What the summary found, against the tool's own summary of the same records.
    done = cli("summary", "--jsonl", "--tolerant", *paths, check=False)
    summaries = {line["file"]: line for line in map(json.loads, done.stdout.decode().splitlines())}
    compared = 0
    for row in rows:
        summary = summaries.get(row["file"])
        if row["code"] != 0 or summary is None or "error" in summary:
            continue
        assert row["faultType"] == summary["faultType"], row["file"]
        assert row["durationMs"] == summary["durationMs"], row["file"]
        assert row["inceptionMs"] == (summary["inception"]["ms"] if summary["inception"] else None), row["file"]
        compared += 1
    assert compared > 0
