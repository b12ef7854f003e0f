"""The table's memory: at its peak, while the rows run and the DataFrame is
made, at most twice the size of its numbers (the process's peak resident
size, reset once the modules are imported)."""
import os
import subprocess
import sys

import pytest

CHILD = """
import adiabat, numpy, pandas
def kib(field):
    for line in open("/proc/self/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])
with open("/proc/self/clear_refs", "w") as refs:
    refs.write("5")  # the peak resident size from here
before = kib("VmRSS")
table = adiabat.sweep(fuel="PETROL", phi="0.6:1.4:4e-6", dissociation="yes")
peak = kib("VmHWM")
numbers = sum(table[c].to_numpy().nbytes for c in table.columns if table[c].dtype == numpy.float64)
print(len(table), (peak - before) * 1024, numbers)
"""


def test_the_tables_peak_is_at_most_twice_its_numbers(build_dir):
    if not os.path.exists("/proc/self/clear_refs"):
        pytest.skip("no /proc/self/clear_refs to reset the peak")
    done = subprocess.run([sys.executable, "-c", CHILD], env=dict(os.environ, PYTHONPATH=build_dir),
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    rows, peak, numbers = map(int, done.stdout.split())
    assert rows == 200001
    print("peak %.1f MB for %.1f MB of numbers (%.2fx)" % (peak / 1e6, numbers / 1e6, peak / numbers))
    assert peak <= 2 * numbers
