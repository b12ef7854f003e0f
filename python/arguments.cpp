/*
 * Turns the keywords of a Python call into the command's argument strings, so that the command's
 * own parser judges the values. sweepArguments() looks each keyword up in the option table and
 * passes its value to valueText(), which picks a form by the value's Python type: range, dict,
 * list or single value. The items of each form are written by scalarText(). Nothing is kept
 * between calls, and the GIL must be held throughout.
 */
#include "python/arguments.h"

#include <algorithm>
#include <cstring>

#include "text/numbers.h"

namespace adiabat::python {

namespace py = pybind11;

namespace {

[[noreturn]] void typeError(const std::string& message) { throw py::type_error(message); }

bool isTruth(py::handle value) {
  return PyBool_Check(value.ptr()) || std::strcmp(Py_TYPE(value.ptr())->tp_name, "numpy.bool_") == 0;
}

bool isText(py::handle value) { return py::isinstance<py::str>(value); }

// A list of values: any iterable but a text, bytes or a mapping (a numpy
// array of one dimension too; one of none is a number).
bool isList(py::handle value) {
  // These four can be iterated, so they are ruled out before the last test. False therefore does
  // not mean a single value: callers handle a dict and a range themselves.
  if (isText(value) || PyBytes_Check(value.ptr()) || PyDict_Check(value.ptr()) || PyRange_Check(value.ptr()))
    return false;
  if (py::hasattr(value, "ndim")) return value.attr("ndim").cast<int>() > 0;
  return py::isinstance<py::iterable>(value);
}

// An option's name for messages: "phi=" (the keyword) with the command's option.
std::string named(const SweepOptionSpec& option) { return keywordOf(option) + "= (" + option.name + ")"; }

// One value as the command reads it.
std::string scalarText(py::handle value, const SweepOptionSpec& option) {
  if (isText(value)) return value.cast<std::string>();
  // Python's bool is an int and would pass PyIndex_Check below as 1 or 0, so it is refused first.
  if (isTruth(value)) typeError(named(option) + " takes a value, not True or False");
  if (py::hasattr(value, "__fspath__")) return py::module_::import("os").attr("fspath")(value).cast<std::string>();
  // Whole numbers go before floats, as an int has __float__ too: by way of a double, 2**53 + 1
  // would come out one less.
  if (PyIndex_Check(value.ptr())) {
    const py::int_ whole = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    if (!whole) throw py::error_already_set();
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
    if (overflow == 0) {
      std::string text;
      appendInteger(text, number);
      return text;
    }
    return py::str(static_cast<py::handle>(whole)).cast<std::string>();  // beyond any option's range: its digits, refused as such
  }
  if (PyFloat_Check(value.ptr()) || py::hasattr(value, "__float__")) {
    const double number = PyFloat_AsDouble(value.ptr());
    // -1.0 is both a valid value and PyFloat_AsDouble's sign of failure; only a pending Python
    // error tells them apart.
    if (number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return roundTrip(number);
  }
  typeError(named(option) + " takes a number, a text, a range, a list or an array, not " +
            std::string(Py_TYPE(value.ptr())->tp_name));
}

// A range object: FROM:TO:STEP with TO its last value, one value, or a
// list when it goes down.
std::string rangeText(py::handle range, const SweepOptionSpec& option) {
  const py::ssize_t count = py::len(range);
  if (count == 0) return "";
  const py::object first = range[py::int_(0)];
  if (count == 1) return scalarText(first, option);
  const py::object step = range.attr("step");
  // range(5, 20, 5) holds 5, 10 and 15 and gives "5:15:5", without its stop value 20; range(3, 0,
  // -1) gives "3,2,1".
  if (step.cast<py::int_>().cast<long long>() > 0)
    return scalarText(first, option) + ":" + scalarText(range[py::int_(-1)], option) + ":" + scalarText(step, option);
  std::string text;
  for (py::handle item : range) text += (text.empty() ? "" : ",") + scalarText(item, option);
  return text;
}

// NAME:PERCENT,... or NAME=VALUE,...: the separator the option's value
// shows after its NAME.
char pairSeparator(const SweepOptionSpec& option) {
  const std::string argument = option.argument ? option.argument : "";
  // In "NAME:PERCENT" the separator is the character at index 4; an option without an argument
  // compares as an empty text and is refused.
  if (argument.compare(0, 4, "NAME") != 0 || argument.size() < 5 || (argument[4] != ':' && argument[4] != '='))
    typeError(named(option) + " takes no NAME-VALUE pairs: give it a number, a text, a range or a list");
  return argument[4];
}

std::string valueText(py::handle value, const SweepOptionSpec& option);

std::string mappingText(py::handle mapping, const SweepOptionSpec& option) {
  const char separator = pairSeparator(option);
  std::string text;
  for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(mapping)) {
    if (!isText(key)) typeError(named(option) + ": the names are texts");
    const std::string name = key.cast<std::string>();
    // A name twice (NAME=VALUE for either value) is a list of its values.
    if (isList(value)) {
      // With '=', {"x": [1, 2], "y": 3} becomes "x=1,x=2,y=3"; an empty list adds nothing for its
      // name.
      for (py::handle item : value) text += (text.empty() ? "" : ",") + name + separator + scalarText(item, option);
    } else {
      text += (text.empty() ? "" : ",") + name + separator + scalarText(value, option);
    }
  }
  return text;
}

std::string valueText(py::handle value, const SweepOptionSpec& option) {
  // A range and a dict are caught before isList(), which says no to both: they would reach
  // scalarText() and raise.
  if (PyRange_Check(value.ptr())) return rangeText(value, option);
  if (PyDict_Check(value.ptr())) return mappingText(value, option);
  if (!isList(value)) return scalarText(value, option);
  std::string text;
  // A flag, where text.empty() would lose an empty first item: ["", "a"] gives ",a".
  bool first = true;
  for (py::handle item : value) {
    if (isList(item) || PyDict_Check(item.ptr()) || PyRange_Check(item.ptr()))
      typeError(named(option) + " takes a list of values, not of lists");
    text += (first ? "" : ",") + scalarText(item, option);
    first = false;
  }
  return text;
}

}  // namespace

std::string keywordOf(const SweepOptionSpec& option) {
  std::string keyword = option.name + std::strspn(option.name, "-");
  std::replace(keyword.begin(), keyword.end(), '-', '_');
  // A name Python reserves takes a trailing underscore (PEP 8): lambda_.
  if (keyword == "lambda") keyword += '_';
  return keyword;
}

const SweepOptionSpec* optionOfKeyword(const std::string& keyword) {
  for (const SweepOptionSpec& option : sweepOptionTable())
    if (!option.alone && keywordOf(option) == keyword) return &option;
  return nullptr;
}

std::vector<std::string> sweepArguments(const py::kwargs& kwargs, const std::vector<std::string>& own,
                                        const char* function) {
  std::vector<std::string> arguments = {"adiabat-sweep"};
  for (const auto& [key, value] : kwargs) {
    const std::string keyword = key.cast<std::string>();
    // Before the lookup, since a name such as progress need not be in the table and would raise.
    if (std::find(own.begin(), own.end(), keyword) != own.end()) continue;
    const SweepOptionSpec* option = optionOfKeyword(keyword);
    if (!option)
      typeError(std::string(function) + "() got an unexpected keyword argument '" + keyword +
                "' (adiabat.options() lists the options)");
    // None is tested after the lookup, so a misspelt keyword raises even when its value is None.
    if (value.is_none()) continue;
    const std::string name = option->name;
    // An option without an argument is a flag and takes a truth value alone; one with a bare form
    // takes a truth value too, and its other values go on below. True adds the name by itself,
    // False adds nothing.
    if (!option->argument || (option->bare && isTruth(value))) {
      if (!isTruth(value)) typeError(named(*option) + " takes True or False");
      if (value.cast<bool>()) arguments.push_back(name);
      continue;
    }
    // A dict is not a list to isList(), so one dict stays one option with all its pairs, while a
    // list of two dicts gives the option twice.
    if (option->repeats && isList(value)) {
      for (py::handle item : value) arguments.push_back(name + "=" + valueText(item, *option));
      continue;
    }
    arguments.push_back(name + "=" + valueText(value, *option));
  }
  return arguments;
}

}  // namespace adiabat::python
