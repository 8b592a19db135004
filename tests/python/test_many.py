"""load_many: records read side by side, given back in order."""

import sys
import threading

import numpy as np
import pytest

import ondalis
import records


@pytest.fixture(scope="module")
def generated(cli, tmp_path_factory):
    folder = tmp_path_factory.mktemp("many")
    paths = []
    for seed in range(12):
        base = folder / ("r%02d" % seed)
        cli("generate", base, "--seed", seed, "--analog", 3 + seed % 4, "--digital", 2, "--duration", 0.2)
        paths.append(base.with_suffix(".cfg"))
    return paths


@pytest.mark.parametrize("threads", [1, 4, 16])
def test_in_order_and_equal_to_load(generated, threads):
    many = list(ondalis.load_many(generated, threads=threads))
    assert [r.path for r in many] == [bytes(str(p), "utf-8") for p in generated]
    for r, path in zip(many, generated):
        alone = ondalis.load(path)
        np.testing.assert_array_equal(r.analog, alone.analog)
        np.testing.assert_array_equal(r.status, alone.status)


def test_failures_raise_in_turn_or_are_yielded(generated, tmp_path):
    paths = list(generated[:3]) + [tmp_path / "missing.cfg"] + list(generated[3:5])
    seen = []
    with pytest.raises(ondalis.LoadError) as failure:
        for r in ondalis.load_many(paths, threads=4):
            seen.append(r)
    assert len(seen) == 3 and failure.value.code == -2
    out = list(ondalis.load_many(paths, threads=4, errors="yield"))
    assert [type(x) for x in out] == [ondalis.Record] * 3 + [ondalis.LoadError] + [ondalis.Record] * 2


def test_options_reach_every_load(tmp_path):
    cfg = records.known(tmp_path, cfg=records.with_cfg_line(1, "3, 2A,1D"))
    (r,) = ondalis.load_many([cfg], tolerant=True, primary=True)
    assert r.repairs and r.primary and r.analog[0][0] == records.VA[0] * records.VA_RATIO


def test_a_generator_of_paths_and_an_early_stop(generated):
    it = ondalis.load_many((p for p in generated), threads=2)
    first = next(it)
    it.close()
    assert first.path.endswith(b"r00.cfg")
    with pytest.raises(ValueError):
        list(ondalis.load_many(generated, threads=0))
    with pytest.raises(ValueError):
        list(ondalis.load_many(generated, errors="ignore"))


def test_other_threads_run_while_a_record_loads(cli, tmp_path):
    base = tmp_path / "long"
    cli("generate", base, "--type", "ascii", "--analog", "32", "--digital", "8", "--duration", "2", "--rate", "4000")
    counter, stop, running = [0], [False], threading.Event()

    def count():
        running.set()
        while not stop[0]:
            counter[0] += 1

    # With a long switch interval a thread that keeps the lock through the load lets the counter stand
    # still; one that releases it lets the counter run all through the load.
    interval = sys.getswitchinterval()
    sys.setswitchinterval(0.5)
    worker = threading.Thread(target=count)
    try:
        worker.start()
        running.wait()
        before = counter[0]
        ondalis.load(base.with_suffix(".cfg"))
        during = counter[0] - before
    finally:
        stop[0] = True
        worker.join()
        sys.setswitchinterval(interval)
    assert during > 1000


def test_a_reading_on_one_thread_gives_the_same_record(generated):
    # load_many reads each record on one thread; the values must not depend on it.
    for path in generated:
        alone = ondalis.load(path, threads=1)
        spread = ondalis.load(path)
        assert np.array_equal(alone.analog, spread.analog)
        assert np.array_equal(alone.status, spread.status)
        assert alone.info == spread.info
    with pytest.raises(ValueError):
        ondalis.load(generated[0], threads=-1)
