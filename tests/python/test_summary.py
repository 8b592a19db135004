"""record.summary() gives what `ondalis-cli summary` prints, and what the two-source model states."""

import json

import pytest

import ondalis
from conftest import cli_json


@pytest.fixture(scope="module")
def reclosed(cli, tmp_path_factory):
    base = tmp_path_factory.mktemp("summary") / "cag"
    cli("generate", base, "--fault", "CAG", "--dc-offset", "--reclose", "300", "--rate", "4000", "--frequency", "50")
    return base.with_suffix(".cfg"), json.loads(base.with_suffix(".json").read_text())


def test_summary_is_what_the_tool_prints_and_what_the_model_states(cli, reclosed):
    cfg, answers = reclosed
    times = answers["times"]
    line = answers["model"]["line"]
    got = ondalis.load(cfg).summary(line=line)
    assert json.dumps(got) == json.dumps(cli_json(cli, "summary", cfg, "--line", ",".join(map(repr, line))))
    assert got["faultType"] == "CAG" and got["phases"] == ["C", "A"] and got["earth"] is True
    # 4000 Hz: 4 samples to the millisecond.
    assert abs(got["inception"]["sample"] - times["faultSample"]) <= 4
    assert abs(got["clearing"]["sample"] - times["clearedSample"]) <= 40
    changes = sorted([("TRIP", 1, times["tripSample"]), ("CB 52a", 0, times["openSample"]),
                      ("TRIP", 0, times["tripResetSample"]), ("CB 52a", 1, times["recloseSample"])],
                     key=lambda c: c[2])
    assert [(e["channel"], e["state"], e["sample"]) for e in got["events"]] == changes
    assert got["reclosing"][0]["deadMs"] == pytest.approx((times["recloseSample"] - times["openSample"]) / 4.0)


def test_summary_of_a_record_without_a_fault(cli, tmp_path):
    base = tmp_path / "quiet"
    cli("generate", base, "--fault", "none")
    got = ondalis.load(base.with_suffix(".cfg")).summary()
    assert got["inception"] is None and got["clearing"] is None and got["faultType"] == "none"


def test_summary_with_bad_line_data_raises_value_error(reclosed):
    with pytest.raises(ValueError):
        ondalis.load(reclosed[0]).summary(line="1,2")
