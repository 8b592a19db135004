"""Shared helpers: the command-line tool the module is held against, and the records it reads."""

import csv
import json
import math
import os
import pathlib
import subprocess

import pytest

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent


def _cli_path():
    path = os.environ.get("ONDALIS_CLI", str(ROOT / "build" / "bin" / "ondalis-cli"))
    if not os.access(path, os.X_OK):
        pytest.skip("ondalis-cli not built: " + path)
    return path


@pytest.fixture(scope="session")
def cli():
    """Runs ondalis-cli with the given words; returns the finished process (text output)."""
    path = _cli_path()

    def run(*words, check=True):
        done = subprocess.run([path, *map(str, words)], capture_output=True)
        if check and done.returncode != 0:
            raise AssertionError("ondalis-cli %s: %d %s" % (" ".join(map(str, words)), done.returncode,
                                                             done.stderr.decode(errors="replace")))
        return done

    return run


@pytest.fixture(scope="session")
def sample_cfg():
    return pathlib.Path(os.environ.get("ONDALIS_SAMPLE_CFG", str(ROOT / "samples" / "sample.cfg")))


def corpus_records():
    # Beside the checkout, or beside the folder of worktrees it is one of.
    given = os.environ.get("ONDALIS_CORPUS")
    candidates = [pathlib.Path(given)] if given else []
    candidates += [ROOT.parent / "shared" / "corpus", ROOT.parent.parent / "shared" / "corpus"]
    folder = next((c for c in candidates if c.is_dir()), None)
    if folder is None:
        return []
    return sorted(p for p in folder.rglob("*") if p.suffix.lower() in (".cfg", ".cff") and p.is_file())


def read_export(path):
    """The CSV of ondalis-cli export: sample numbers, microseconds (NaN when empty), analog values (NaN for
    "--") and states, each a list of columns."""
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    heading, body = rows[0], rows[1:]
    columns = list(zip(*body)) if body else [() for _ in heading]
    return heading, columns


def number(text):
    return math.nan if text in ("", "--") else float(text)


def write_record(folder, name, cfg_lines, dat_lines):
    """A record written by the test itself: configuration and ASCII data, CRLF line ends."""
    folder = pathlib.Path(folder)
    (folder / (name + ".cfg")).write_bytes(("\r\n".join(cfg_lines) + "\r\n").encode("latin-1"))
    (folder / (name + ".dat")).write_bytes(("\r\n".join(dat_lines) + "\r\n").encode("latin-1"))
    return folder / (name + ".cfg")


def cli_json(run, *words):
    return json.loads(run(*words).stdout)
