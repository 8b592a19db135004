"""info, analyse and measure give what ondalis-cli prints; to_pandas."""

import json
import sys

import numpy as np
import pytest

import ondalis
import records
from conftest import cli_json


def same(a, b):
    # JSON has no NaN: the tool prints null where the module's dict holds None too.
    return json.dumps(a, sort_keys=False) == json.dumps(b, sort_keys=False)


@pytest.mark.parametrize("tolerant", [False, True])
def test_info_is_what_the_tool_prints(cli, sample_cfg, tolerant):
    flags = ["--tolerant"] if tolerant else []
    assert same(ondalis.load(sample_cfg, tolerant=tolerant).info, cli_json(cli, "info", sample_cfg, *flags))


def test_info_of_a_repaired_record(cli, tmp_path):
    cfg = records.known(tmp_path, cfg=records.with_cfg_line(1, "3, 2A,1D"))
    assert same(ondalis.load(cfg, tolerant=True).info, cli_json(cli, "info", cfg, "--tolerant"))


@pytest.mark.parametrize("sample,primary", [(0, False), (700, False), (700, True), (1919, False)])
def test_analyse_is_what_the_tool_prints(cli, sample_cfg, sample, primary):
    r = ondalis.load(sample_cfg)
    flags = ["--primary"] if primary else []
    assert same(r.analyse(sample, primary=primary), cli_json(cli, "analyse", sample_cfg, "--sample", sample, *flags))


def test_analyse_defaults_to_the_loads_side(cli, sample_cfg):
    r = ondalis.load(sample_cfg, primary=True)
    assert same(r.analyse(700), cli_json(cli, "analyse", sample_cfg, "--sample", 700, "--primary"))


@pytest.fixture(scope="module")
def model(cli, tmp_path_factory):
    base = tmp_path_factory.mktemp("model") / "ag"
    cli("generate", base, "--fault", "AG", "--place", "0.3")
    return base.with_suffix(".cfg"), json.loads(base.with_suffix(".json").read_text())


def test_measure_is_what_the_tool_prints(cli, model):
    cfg, answers = model
    fault, prefault = answers["fault"]["sample"], answers["prefault"]["sample"]
    line = answers["model"]["line"]
    r = ondalis.load(cfg)
    expected = cli_json(cli, "measure", cfg, "--sample", fault, "--primary", "--line", ",".join(map(repr, line)),
                        "--prefault", prefault)
    got = r.measure(fault, primary=True, line=line, prefault=prefault)
    assert same(got, expected)
    # And the model's own answer: the fault a third of the way along the line.
    assert got["bays"][0]["faultType"] == "AG"
    assert got["bays"][0]["location"]["reactance"]["fraction"] == pytest.approx(0.3, abs=0.02)
    assert same(r.measure(fault, primary=True, line=",".join(map(repr, line)), prefault=prefault), expected)


def test_measure_with_a_sets_dict_or_file(cli, model, tmp_path):
    cfg, answers = model
    sets = {"sets": [{"name": "V", "quantity": "voltage", "circuit": "Line 1", "phases": {"A": "VA", "B": "VB", "C": "VC"}},
                     {"name": "I", "quantity": "current", "circuit": "Line 1", "phases": {"A": "IA", "B": "IB", "C": "IC"}}],
            "bays": [{"name": "Feeder", "voltage": "V", "current": "I"}]}
    path = tmp_path / "sets.json"
    path.write_text(json.dumps(sets))
    fault = answers["fault"]["sample"]
    expected = cli_json(cli, "measure", cfg, "--sample", fault, "--sets", path)
    r = ondalis.load(cfg)
    assert expected["bays"][0]["name"] == "Feeder"
    assert same(r.measure(fault, sets=sets), expected)
    assert same(r.measure(fault, sets=path), expected)


@pytest.mark.parametrize("call", [
    lambda r: r.measure(10, line="1,2"),
    lambda r: r.measure(10, sets={"sets": 5}),
    lambda r: r.analyse(-1),
    lambda r: r.measure(1 << 40),
])
def test_bad_report_arguments_raise_value_error(sample_cfg, call):
    with pytest.raises(ValueError):
        call(ondalis.load(sample_cfg))


def test_to_pandas(sample_cfg):
    pandas = pytest.importorskip("pandas")
    r = ondalis.load(sample_cfg)
    frame = r.to_pandas()
    assert isinstance(frame, pandas.DataFrame)
    assert frame.index.name == "time" and list(frame.columns) == r.analog_names + r.status_names
    np.testing.assert_array_equal(frame.index.to_numpy(), r.time)
    np.testing.assert_array_equal(frame[r.analog_names].to_numpy().T, r.analog)
    np.testing.assert_array_equal(frame[r.status_names].to_numpy().T, r.status)
    assert all(frame[name].dtype == np.uint8 for name in r.status_names)


def test_pandas_is_imported_only_by_to_pandas(sample_cfg):
    import subprocess
    code = ("import sys, ondalis\n"
            "r = ondalis.load(%r)\n"
            "r.analog, r.info, r.analyse(5)\n"
            "assert 'pandas' not in sys.modules\n") % str(sample_cfg)
    done = subprocess.run([sys.executable, "-c", code], capture_output=True)
    assert done.returncode == 0, done.stderr.decode()


def test_docstrings():
    for item in (ondalis.load, ondalis.load_many, ondalis.Record.analog, ondalis.Record.raw, ondalis.Record.time,
                 ondalis.Record.measure, ondalis.Record.to_pandas, ondalis.LoadError):
        assert item.__doc__ and len(item.__doc__) > 20, item
