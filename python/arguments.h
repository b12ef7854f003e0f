// A call's keywords as adiabat-sweep's arguments: each option of the
// command's table (sweep/options.h) by its name in Python's style, so that
// an option added to the table is a keyword with no code here.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "sweep/options.h"

namespace adiabat::python {

// The keyword of an option: "--compression-ratio" is compression_ratio.
std::string keywordOf(const SweepOptionSpec& option);

// The option of a keyword, or null; the options taken alone (--help,
// --version) are no keywords.
const SweepOptionSpec* optionOfKeyword(const std::string& keyword);

// The arguments `kwargs` stand for, "--name=VALUE" each (a flag "--name"),
// in the order given, after "adiabat-sweep"; the keywords in `own` are the
// caller's and left out. A value is written in the command's own syntax: a
// string as it is, a number in its shortest round-trip form, a range object
// as FROM:TO:STEP (TO its last value), a list, tuple or numpy array as
// A,B,C, a dict as NAME:VALUE,... or NAME=VALUE,... as the option's value
// reads; an option given a value each time (--fuel-file, --blend) takes a
// list as one option per item. None leaves an option out, and a flag takes
// True or False (so does an option whose value may be left out, --cycle,
// besides its values). A keyword that is no option's, or a value of none of these
// forms, raises TypeError (`function` names the call in its message).
std::vector<std::string> sweepArguments(const pybind11::kwargs& kwargs, const std::vector<std::string>& own,
                                        const char* function);

}  // namespace adiabat::python
