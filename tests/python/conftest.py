"""The module under test is the build's: ADIABAT_BUILD_DIR holds it, and
ADIABAT_SWEEP_PROGRAM names the command it is checked against (CTest sets
both; tests/CMakeLists.txt)."""
import os
import sys

import pytest

BUILD_DIR = os.environ.get("ADIABAT_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.abspath(BUILD_DIR))
sys.path.insert(0, os.path.dirname(__file__))


@pytest.fixture(scope="session")
def sweep_program():
    return os.path.abspath(os.environ.get("ADIABAT_SWEEP_PROGRAM", os.path.join(BUILD_DIR, "adiabat-sweep")))


@pytest.fixture(scope="session")
def source_dir():
    return SOURCE_DIR


@pytest.fixture(scope="session")
def build_dir():
    return os.path.abspath(BUILD_DIR)
