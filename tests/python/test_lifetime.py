"""raw as views of the record's storage, and arrays that keep their record alive."""

import gc

import numpy as np

import ondalis
import records


def test_raw_is_a_read_only_view_of_the_storage(sample_cfg):
    r = ondalis.load(sample_cfg)
    first, again = r.raw, r.raw
    for a, b in zip(first, again):
        assert not a.flags.owndata and not a.flags.writeable
        # Two reads point at the same memory: nothing was copied.
        assert a.__array_interface__["data"][0] == b.__array_interface__["data"][0]
        assert isinstance(a.base, ondalis.Record)
    # analog and status are new arrays, the caller's to change.
    analog = r.analog
    assert analog.flags.owndata and analog.flags.writeable
    assert analog.__array_interface__["data"][0] != r.analog.__array_interface__["data"][0]


def test_arrays_outlive_the_name_of_their_record(tmp_path):
    r = ondalis.load(records.known(tmp_path))
    raw, analog, status, time = r.raw, r.analog, r.status, r.time
    del r
    gc.collect()
    # Churn the allocator so that freed memory would be reused.
    churn = [ondalis.load(records.known(tmp_path)).analog.copy() for _ in range(50)]
    churn.append(bytearray(b"\xaa" * (1 << 20)))
    np.testing.assert_array_equal(raw[0], [5, -7, 0, 32767])
    np.testing.assert_array_equal(raw[1], [-3, 40000, 2, -40000])
    np.testing.assert_array_equal(analog, [records.VA, records.IA])
    np.testing.assert_array_equal(status, [[0, 1, 1, 0]])
    assert time[1] == 0.001


def test_a_view_alone_keeps_the_record(tmp_path):
    view = ondalis.load(records.known(tmp_path)).raw[1]
    gc.collect()
    [bytearray(1 << 16) for _ in range(100)]
    assert isinstance(view.base, ondalis.Record)
    assert view.base.analog_names == ["VA", "IA"]
    np.testing.assert_array_equal(view, [-3, 40000, 2, -40000])
