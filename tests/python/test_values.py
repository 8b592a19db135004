"""The arrays of a record: by hand on a small record, and against ondalis-cli export on the bundled sample and
the corpus."""

import datetime
import json
import math

import numpy as np
import pytest

import ondalis
import records
from conftest import corpus_records, number, read_export


def test_known_record_arrays(tmp_path):
    r = ondalis.load(records.known(tmp_path))
    assert r.analog_names == ["VA", "IA"] and r.status_names == ["TRIP"] and r.units == ["kV", "A"]
    assert r.analog.dtype == np.float64 and r.analog.shape == (2, 4)
    np.testing.assert_array_equal(r.analog, [records.VA, records.IA])
    assert [a.dtype for a in r.raw] == [np.int16, np.int32]
    np.testing.assert_array_equal(r.raw[0], [5, -7, 0, 32767])
    np.testing.assert_array_equal(r.raw[1], [-3, 40000, 2, -40000])
    assert r.status.dtype == np.uint8
    np.testing.assert_array_equal(r.status, [[0, 1, 1, 0]])
    np.testing.assert_array_equal(r.sample_numbers, [1, 2, 3, 4])
    np.testing.assert_allclose(r.time, [0.0, 0.001, 0.002, 0.003], rtol=0, atol=1e-15)
    assert r.rate == 1000.0 and r.frequency == 50
    assert r.start == datetime.datetime(2024, 2, 1, 3, 4, 5, 250000)
    assert r.trigger == datetime.datetime(2024, 2, 1, 3, 4, 5, 251000)
    assert r.repairs == [] and r.encoding == "UTF-8" and not r.primary


def test_known_record_primary(tmp_path):
    cfg = records.known(tmp_path)
    r = ondalis.load(cfg, primary=True)
    np.testing.assert_array_equal(r.analog, [[v * records.VA_RATIO for v in records.VA],
                                             [v * records.IA_RATIO for v in records.IA]])
    # The raw values do not change with the side.
    np.testing.assert_array_equal(r.raw[0], ondalis.load(cfg).raw[0])


def test_time_from_stamps_without_a_rate(tmp_path):
    # No rate: the time stamps times the multiplier (here 2 us each) give the time.
    cfg = records.with_cfg_line(7, "0,4")
    cfg[6] = "0"
    cfg[11] = "2"
    r = ondalis.load(records.known(tmp_path, cfg=cfg))
    np.testing.assert_allclose(r.time, [0.0, 0.002, 0.004, 0.006], rtol=1e-12)


def test_fractional_values_strict_and_tolerant(tmp_path):
    dat = list(records.DAT)
    dat[0] = "1,0,5.5,-3,0"
    cfg = records.known(tmp_path, dat=dat)
    strict = ondalis.load(cfg)
    assert strict.raw[0].dtype == np.int16 and strict.raw[0][0] == 5
    tolerant = ondalis.load(cfg, tolerant=True)
    assert tolerant.raw[0].dtype == np.float32 and tolerant.raw[0][0] == 5.5
    assert tolerant.analog[0][0] == 12.0
    assert any("values with fractions in channel VA" in text for text in tolerant.repairs)
    assert tolerant.info["reading"] == "tolerant"


def assert_matches_export(r, cli, cfg, out, *flags):
    cli("export", cfg, out, *flags)
    heading, columns = read_export(out)
    analog_n, status_n = len(r.analog_names), len(r.status_names)
    assert len(heading) == 2 + analog_n + status_n
    np.testing.assert_array_equal(r.sample_numbers, [int(v) for v in columns[0]])
    micros = np.array([number(v) for v in columns[1]])
    np.testing.assert_allclose(r.time * 1e6, micros, rtol=1e-12, atol=1e-6)
    expected = np.array([[number(v) for v in columns[2 + c]] for c in range(analog_n)]).reshape(analog_n, len(columns[0]))
    # The export writes each double's shortest text, so the values read back exactly.
    np.testing.assert_array_equal(r.analog, expected)
    states = np.array([[int(v) for v in columns[2 + analog_n + d]] for d in range(status_n)]).reshape(status_n, len(columns[0]))
    np.testing.assert_array_equal(r.status, states)


@pytest.mark.parametrize("primary", [False, True])
def test_sample_matches_export(cli, sample_cfg, tmp_path, primary):
    r = ondalis.load(sample_cfg, primary=primary)
    assert_matches_export(r, cli, sample_cfg, tmp_path / "out.csv", *(["--primary"] if primary else []))


CORPUS = corpus_records()


@pytest.mark.skipif(not CORPUS, reason="no corpus")
@pytest.mark.parametrize("cfg", CORPUS, ids=[p.parent.name + "/" + p.name for p in CORPUS])
def test_corpus_matches_export_and_check(cli, cfg, tmp_path):
    check = json.loads(cli("check", cfg, check=False).stdout)
    if check["reading"] == "none":
        with pytest.raises(ondalis.LoadError) as failure:
            ondalis.load(cfg, tolerant=True)
        assert failure.value.code == check["strictError"]["code"]
        return
    tolerant = check["reading"] == "tolerant"
    r = ondalis.load(cfg, tolerant=tolerant)
    if tolerant:
        assert r.repairs == check["repairs"]
    if r.analog.shape[1] == 0 and r.status.shape[1] == 0:
        return
    assert_matches_export(r, cli, cfg, tmp_path / "out.csv", *(["--tolerant"] if tolerant else []))
    for raw, ch in zip(r.raw, r.info["analog"]):
        first = raw[: len(ch["firstRaw"])].tolist()
        assert [v if not (isinstance(v, float) and math.isnan(v)) else None for v in first] == ch["firstRaw"]
