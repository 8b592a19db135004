"""COMTRADE records into numpy, read by Ondalis's C++ reader.

    import ondalis
    record = ondalis.load("fault.cfg")
    record.analog        # float64, channels x samples (secondary values unless primary=True)
    record.time          # seconds from the first sample
    for r in ondalis.load_many(paths, threads=8):
        ...
"""

import collections
import concurrent.futures
import os

from ._ondalis import LoadError, Record, load

__all__ = ["LoadError", "Record", "load", "load_many"]


def load_many(paths, threads=None, tolerant=False, encoding=None, primary=False, errors="raise"):
    """Reads the records of paths side by side on `threads` threads (default: the cores) and yields them
    in the order given, each as load() gives it; the interpreter's lock is released while reading.

    At most twice `threads` records are held ahead of the one yielded. errors="raise" raises a record's
    LoadError when its turn comes (ending the iteration); errors="yield" yields the LoadError in its place
    and goes on.
    """
    if errors not in ("raise", "yield"):
        raise ValueError("errors takes 'raise' or 'yield', not %r" % (errors,))
    if threads is None:
        threads = os.cpu_count() or 1
    if threads < 1:
        raise ValueError("threads takes a number from 1 up, not %r" % (threads,))
    paths = iter(paths)
    pending = collections.deque()
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=threads)
    try:
        def submit_next():
            for path in paths:
                # One thread per record: the records already share the cores.
                pending.append(pool.submit(load, path, tolerant=tolerant, encoding=encoding, primary=primary,
                                           threads=1 if threads > 1 else 0))
                return True
            return False

        while len(pending) < 2 * threads and submit_next():
            pass
        while pending:
            future = pending.popleft()
            submit_next()
            try:
                record = future.result()
            except LoadError as error:
                if errors == "raise":
                    raise
                record = error
            yield record
    finally:
        for future in pending:
            future.cancel()
        pool.shutdown(wait=True)


def _to_pandas(self):
    """A pandas DataFrame indexed by time (seconds from the first sample, named "time"): the analog
    values (as `analog` holds them) and then the status channels (uint8), one column per channel named
    as the channel. pandas is imported here only."""
    import pandas

    index = pandas.Index(self.time, name="time")
    analog = pandas.DataFrame(self.analog.T, index=index, columns=self.analog_names)
    status = pandas.DataFrame(self.status.T, index=index, columns=self.status_names)
    return pandas.concat([analog, status], axis=1)


Record.to_pandas = _to_pandas
