"""Records that cannot be read, the tolerant reading, the forms a path takes, encodings and memory."""

import json
import os
import pathlib
import subprocess
import sys

import pytest

import ondalis
import records


def test_missing_file_raises_with_its_code(tmp_path):
    with pytest.raises(ondalis.LoadError) as failure:
        ondalis.load(tmp_path / "none.cfg")
    assert failure.value.code == -2
    assert "load error -2: the file cannot be opened for reading" in str(failure.value)


def test_refused_configuration_names_code_meaning_and_line(tmp_path):
    cfg = records.known(tmp_path, cfg=records.with_cfg_line(1, "3,2X,1D"))
    with pytest.raises(ondalis.LoadError) as failure:
        ondalis.load(cfg)
    error = failure.value
    assert error.code == 7
    assert error.meaning == "the count of analog channels is not a number ending in A"
    assert "load error 7: " + error.meaning in str(error) and "line 2" in str(error)
    assert error.details["strictError"]["line"] == 2 and error.path == os.fsencode(cfg)
    assert isinstance(error, Exception)


def test_tolerant_reading_lists_its_repairs(cli, tmp_path):
    cfg = records.known(tmp_path, cfg=records.with_cfg_line(1, "3, 2A,1D"))
    with pytest.raises(ondalis.LoadError):
        ondalis.load(cfg)
    r = ondalis.load(cfg, tolerant=True)
    assert r.repairs == json.loads(cli("check", cfg, check=False).stdout)["repairs"]
    assert r.repairs == ["line 2: ' 2A': blank before the analog count, read 2"]
    assert r.info["reading"] == "tolerant" and r.info["strictError"]["code"] == 7
    assert r.analog.shape == (2, 4)


def test_tolerant_failure_carries_both_errors(tmp_path):
    cfg = tmp_path / "empty.cfg"
    cfg.write_bytes(b"")
    with pytest.raises(ondalis.LoadError) as failure:
        ondalis.load(cfg, tolerant=True)
    error = failure.value
    assert error.code == 1 and "tolerantError" in error.details
    assert "the tolerant reading failed too" in str(error)


@pytest.mark.parametrize("form", [str, os.fsencode, pathlib.Path], ids=["str", "bytes", "PathLike"])
def test_path_forms(tmp_path, form):
    cfg = records.known(tmp_path)
    assert ondalis.load(form(cfg)).analog_names == ["VA", "IA"]


def test_non_ascii_path(tmp_path):
    folder = tmp_path / "기록"
    folder.mkdir()
    cfg = records.known(folder, name="고장")
    assert ondalis.load(cfg).rate == 1000.0
    assert ondalis.load(os.fsencode(cfg)).path == os.fsencode(cfg)


@pytest.mark.parametrize("bad", [b"a\0b.cfg", 12, None])
def test_bad_path_arguments(bad):
    with pytest.raises((ValueError, TypeError)):
        ondalis.load(bad)


def test_encodings(tmp_path):
    cfg = records.with_cfg_line(0, "Station \xe9t\xe9,DEV-1,1999")
    path = records.known(tmp_path, cfg=cfg)
    assert ondalis.load(path, encoding="Latin-1").info["station"] == "Station été"
    assert ondalis.load(path, encoding="Latin-1").encoding == "Latin-1"
    with pytest.raises(ValueError, match="unknown encoding"):
        ondalis.load(path, encoding="no-such-code")


def test_record_larger_than_memory_raises_memory_error(cli, tmp_path):
    cli("generate", tmp_path / "big", "--type", "binary", "--analog", "4", "--digital", "2", "--duration", "0.1")
    # A sparse data file of 2 TiB: the load finds it cannot hold the samples before it reads them.
    os.truncate(tmp_path / "big.dat", 2 << 40)
    with pytest.raises(MemoryError):
        ondalis.load(tmp_path / "big.cfg")


def test_hostile_inputs_never_crash_the_interpreter(tmp_path):
    # Each in a child interpreter, so that a crash shows as its exit status.
    cases = {
        "binary garbage": (bytes(range(256)) * 8, b"\x00\xff" * 1000),
        "counts too large": ("x,y,1999\r\n999999999,999999999A,0D\r\n".encode(), b""),
        "data shorter than a record": ("\r\n".join(records.CFG).replace("ASCII", "BINARY").encode() + b"\r\n", b"\x01\x02"),
    }
    for name, (cfg, dat) in cases.items():
        (tmp_path / "r.cfg").write_bytes(cfg)
        (tmp_path / "r.dat").write_bytes(dat)
        code = ("import ondalis\n"
                "for tolerant in (False, True):\n"
                "    try:\n"
                "        r = ondalis.load(%r, tolerant=tolerant)\n"
                "        r.analog, r.status, r.time, r.info, r.raw\n"
                "    except ondalis.LoadError:\n"
                "        pass\n") % str(tmp_path / "r.cfg")
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, env=dict(os.environ))
        assert done.returncode == 0, name + ": " + done.stderr.decode(errors="replace")
