"""A long study lets Python run beside its rows: Ctrl-C stops it with
KeyboardInterrupt, an exception of the progress callback stops it too, and
other threads run while the rows do. Every test here waits on events (a
line on a pipe, a threading.Event), never for a time."""
import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import adiabat

# About ten seconds of full rows with the cycle and engine-out NO.
LONG_STUDY = dict(fuel="PETROL", phi="0.6:1.4:7e-6", dissociation="full", cycle=True)

CHILD = """
import os, sys
import adiabat
study = %r
seen = {}
def progress(done, total):
    seen["done"], seen["total"] = done, total
    if "started" not in seen:
        seen["started"] = True
        print("started", flush=True)
try:
    adiabat.sweep(csv="t.csv", progress=progress, **study)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", seen["done"], seen["total"], sorted(os.listdir(".")), open("t.csv").read().strip(),
          flush=True)
"""


def test_ctrl_c_stops_a_long_study(tmp_path, build_dir):
    (tmp_path / "t.csv").write_text("earlier\n")
    env = dict(os.environ, PYTHONPATH=build_dir)
    child = subprocess.Popen([sys.executable, "-c", CHILD % (LONG_STUDY,)], cwd=tmp_path, env=env,
                             stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "started\n"
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        line = child.stdout.readline()
        latency = time.monotonic() - sent
    finally:
        child.stdout.close()
        assert child.wait() == 0
    word, done, total, files, kept = line.split(" ", 4)
    assert word == "interrupted", line
    # Stopped long before its end, the earlier table kept and no temporary file left.
    assert float(done) < float(total) / 2
    assert (files, kept) == ("['t.csv']", "earlier\n")
    print("KeyboardInterrupt %.3f s after SIGINT" % latency)


class Stop(Exception):
    pass


def test_other_threads_run_while_the_rows_do():
    # A study in a thread of its own; this thread runs Python code once the
    # rows have begun (the first progress call), which it could not do with
    # the GIL held, then stops the study through its callback.
    started, stop = threading.Event(), threading.Event()
    outcome = {}

    def progress(done, total):
        started.set()
        if stop.is_set():
            raise Stop(done)

    def study():
        try:
            adiabat.sweep(progress=progress, **LONG_STUDY)
            outcome["finished"] = True
        except Stop as stopped:
            outcome["stopped at"] = stopped.args[0]

    interval = sys.getswitchinterval()
    # No forced switches: a thread holding the GIL in C++ would keep it.
    sys.setswitchinterval(1000.0)
    try:
        worker = threading.Thread(target=study)
        worker.start()
        assert started.wait(120)
        finished_before = "finished" in outcome
        stop.set()
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert not finished_before and "stopped at" in outcome


def test_progress_sees_every_row_counted():
    calls = []
    table = adiabat.sweep(fuel="PETROL", phi="0.6:1.4:0.01", dissociation="all", progress=lambda d, t: calls.append(
        (d, t)))
    assert calls[0] == (0, len(table)) and calls[-1] == (len(table), len(table))
    assert all(type(d) is int and type(t) is int for d, t in calls)
    assert all(a[0] <= b[0] for a, b in zip(calls, calls[1:]))
    with pytest.raises(TypeError, match="progress= takes a callable"):
        adiabat.sweep(fuel="PETROL", phi=1, progress=3)


def test_a_study_from_the_progress_callback_is_refused():
    def progress(done, total):
        adiabat.sweep(fuel="METHANE", phi=1)

    with pytest.raises(RuntimeError, match="cannot start while another runs in this thread"):
        adiabat.sweep(fuel="PETROL", phi=[0.8, 1], progress=progress)
    assert len(adiabat.sweep(fuel="METHANE", phi=1)) == 2
