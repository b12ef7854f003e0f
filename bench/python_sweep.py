#!/usr/bin/env python3
"""The Python module beside the command it is made of, in paired runs.

  python_sweep.py BUILD_DIR [RUNS]

  * speed: `adiabat-sweep --fuel PETROL --phi 0.6:1.4:4e-6 --dissociation
    yes --csv /dev/null` (200,001 rows) and adiabat.sweep() of the same study
    into a DataFrame, in turn, RUNS times (the call timed in a running
    interpreter, the command as a whole process); the medians and their ratio;
  * memory: the table's peak resident size over its numbers' size;
  * Ctrl-C: SIGINT sent to a child once its ten-second study has begun (the
    first progress call), and the time until its KeyboardInterrupt is caught.
Run it with the interpreter the module was built for (/usr/bin/python3).
"""
import os
import signal
import statistics
import subprocess
import sys
import time

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
sys.path.insert(0, build)
import adiabat  # noqa: E402

STUDY = ["--fuel", "PETROL", "--phi", "0.6:1.4:4e-6", "--dissociation", "yes"]
command = [os.path.join(build, "adiabat-sweep")] + STUDY + ["--csv", "/dev/null"]
kwargs = dict(fuel="PETROL", phi="0.6:1.4:4e-6", dissociation="yes")

adiabat.sweep(**kwargs)  # pandas and the pages of the libraries in memory
program, module = [], []
for _ in range(runs):
    began = time.perf_counter()
    subprocess.run(command, check=True)
    program.append(time.perf_counter() - began)
    began = time.perf_counter()
    table = adiabat.sweep(**kwargs)
    module.append(time.perf_counter() - began)
    del table
p, m = statistics.median(program), statistics.median(module)
print("rows: 200001; command to /dev/null %.3f s, sweep() to a DataFrame %.3f s (medians of %d): %.2fx"
      % (p, m, runs, m / p))
print("  command  ", " ".join("%.3f" % t for t in program))
print("  sweep()  ", " ".join("%.3f" % t for t in module))

child = """
import adiabat, numpy, pandas
def kib(field):
    for line in open("/proc/self/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])
open("/proc/self/clear_refs", "w").write("5")
before = kib("VmRSS")
table = adiabat.sweep(fuel="PETROL", phi="0.6:1.4:4e-6", dissociation="yes")
numbers = sum(table[c].to_numpy().nbytes for c in table.columns if table[c].dtype == numpy.float64)
print((kib("VmHWM") - before) * 1024, numbers)
"""
env = dict(os.environ, PYTHONPATH=build)
peak, numbers = map(int, subprocess.run([sys.executable, "-c", child], env=env, capture_output=True,
                                        text=True, check=True).stdout.split())
print("memory: peak %.1f MB for %.1f MB of numbers: %.2fx" % (peak / 1e6, numbers / 1e6, peak / numbers))

interrupted = """
import adiabat
def progress(done, total):
    if done == 0:
        print("started", flush=True)
try:
    adiabat.sweep(fuel="PETROL", phi="0.6:1.4:7e-6", dissociation="full", cycle=True, progress=progress)
except KeyboardInterrupt:
    print("interrupted", flush=True)
"""
latencies = []
for _ in range(runs):
    child = subprocess.Popen([sys.executable, "-c", interrupted], env=env, stdout=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "started\n"
    # Into the rows: the first call comes just before them.
    time.sleep(0.2)
    sent = time.perf_counter()
    child.send_signal(signal.SIGINT)
    assert child.stdout.readline() == "interrupted\n"
    latencies.append(time.perf_counter() - sent)
    child.wait()
print("Ctrl-C: KeyboardInterrupt %.3f s after SIGINT (median of %d; at most %.3f s)"
      % (statistics.median(latencies), runs, max(latencies)))
