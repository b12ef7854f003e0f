// The Python module `adiabat`: adiabat-sweep's studies in one call each,
// into numpy and pandas, from the same code as the command.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuel/blend.h"
#include "plot/pv.h"
#include "python/arguments.h"
#include "python/table.h"
#include "sweep/options.h"
#include "sweep_run/run.h"
#include "table/csv.h"
#include "text/numbers.h"

namespace py = pybind11;

namespace adiabat::python {

namespace {

// Runs go one at a time: the console layer that reads fuel data files keeps
// its unit and handlers for the whole process. Taken with the GIL let go.
std::mutex runs;

// Whether this thread is inside a run: a study started from the progress
// callback would wait for the run it is called from.
thread_local bool in_run = false;

// A run stopped from Python: Ctrl-C, or an exception of the progress
// callback. The Python error is set.
struct Stopped {};

// How often a run looks at Python while its rows go: signals (Ctrl-C) and
// the progress callback.
constexpr std::chrono::milliseconds kPollInterval(50);

// Raises the Python exception for a failed run: a usage failure as ValueError, a file failure as
// the OSError class that fits its errno, other kinds as MemoryError. It makes Python objects, so
// the GIL must be held; run() calls it from a catch clause reached after the released scope has
// unwound.
[[noreturn]] void raiseFailure(const RunFailure& failure) {
  if (failure.kind == FailureKind::usage) throw py::value_error(failure.message);
  PyObject* type = PyExc_MemoryError;
  if (failure.kind == FailureKind::file)
    type = failure.error == ENOENT                              ? PyExc_FileNotFoundError
           : failure.error == EACCES || failure.error == EPERM ? PyExc_PermissionError
           : failure.error == EISDIR                            ? PyExc_IsADirectoryError
                                                                : PyExc_OSError;
  // OSError picks a subclass by itself, and fills errno, only when given both an errno and a text;
  // called with the message alone it does neither. Hence the class chosen above and the attribute
  // set below.
  py::object error = py::reinterpret_borrow<py::object>(type)(failure.message);
  if (failure.kind == FailureKind::file && failure.error != 0) error.attr("errno") = failure.error;
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

// Each row to the table, if any; every kPollInterval Python's signal
// handlers run and the progress callback is told the rows done, with the
// GIL taken for that moment only.
class Watch final : public RowWatcher {
 public:
  // Starting the clock here puts the first timed poll at least 50 ms later; run() makes an earlier
  // one itself. The Watch holds a Python object, so it must be made and destroyed with the GIL
  // held.
  Watch(py::object progress, double total)
      : progress_(std::move(progress)), total_(total), last_(std::chrono::steady_clock::now()) {}
  void setTable(RowWatcher* table) { table_ = table; }

  // Called while the GIL is let go, so the table's row() runs without it. The row is passed on and
  // counted before the clock is looked at, so a poll that throws comes after its row.
  void row(const SweepRow& row) override {
    if (table_) table_->row(row);
    ++done_;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kPollInterval) return;
    last_ = now;
    py::gil_scoped_acquire gil;
    poll();
  }
  // With the GIL.
  void poll() {
    // Nonzero means that a signal handler raised, by default KeyboardInterrupt for Ctrl-C, and
    // left its error set. Python runs its handlers in the main thread only, so in another thread
    // this finds nothing.
    if (PyErr_CheckSignals() != 0) throw Stopped{};
    if (progress_.is_none()) return;
    try {
      progress_(done_, static_cast<unsigned long long>(total_));
    } catch (py::error_already_set& error) {
      // The exception goes back to Python's error indicator and the unwinding goes on with
      // Stopped, which holds no Python object and so can pass through frames that run without the
      // GIL. run() then raises the waiting error.
      error.restore();
      throw Stopped{};
    }
  }

 private:
  RowWatcher* table_ = nullptr;
  py::object progress_;
  double total_;
  unsigned long long done_ = 0;
  std::chrono::steady_clock::time_point last_;
};

// What a call asks of its run.
struct Call {
  std::vector<std::string> arguments;
  bool table = false;            // the rows into a table
  bool memory = false;           // standard output into memory
  py::object progress = py::none();
};

// What outlives the SweepRun, which ends inside run(). The table stays None unless Call::table
// asked for it.
struct CallResult {
  py::object table = py::none();
  std::string standard_output;
  std::vector<PvCycle> cycles;
};

// Bytes as str, those that are not UTF-8 as U+FFFD.
py::object text(const std::string& bytes) {
  // With "replace", bytes that are not UTF-8 raise nothing; a null comes from other failures, such
  // as memory running out.
  PyObject* string = PyUnicode_DecodeUTF8(bytes.data(), static_cast<py::ssize_t>(bytes.size()), "replace");
  if (!string) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(string);
}

SweepOptions parsed(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  SweepOptions options;
  options.table_on_standard_output = false;  // the table is the call's
  const std::string error = parseSweepOptions(static_cast<int>(argv.size()), argv.data(), options);
  if (!error.empty()) throw py::value_error(error);
  return options;
}

// Carries out one study and gathers what the callers return. Called with the GIL held, it lets it
// go for the work and has it back before results or errors become Python objects.
CallResult run(Call& call, SweepOptions options) {
  // Tested before the mutex is touched: a nested call would wait on `runs`, which its own thread
  // holds.
  if (in_run) throw std::runtime_error("adiabat: a study cannot start while another runs in this thread");
  // The destructor clears the flag on exceptions too. It lives to the end of run(), so a study
  // started from the last progress call below is refused as well, though this run has let go of
  // `runs` by then.
  struct Inside {
    Inside() { in_run = true; }
    ~Inside() { in_run = false; }
  } inside;
  CallResult result;
  // Declared outside the released scope, so that it survives the SweepRun and is read and
  // destroyed with the GIL held.
  std::unique_ptr<TableColumns> table;
  const double total = options.rows();
  Watch watch(call.progress, total);
  try {
    {
      // The order matters. Waiting for `runs` with the GIL held would deadlock with a run whose
      // row() waits for the GIL. On the way out the destructors go in reverse: the SweepRun ends,
      // the mutex opens, and last the GIL is taken again.
      py::gil_scoped_release free;
      const std::lock_guard<std::mutex> one(runs);
      SweepRun run(options, call.memory ? StandardOutput::memory : StandardOutput::process);
      run.resolveOutputs();
      run.loadFuels();
      run.openOutputs();
      if (call.table) table = std::make_unique<TableColumns>(run.table(), static_cast<std::size_t>(total));
      watch.setTable(table.get());
      {
        // A first poll before the rows: the callback hears 0 done, and a waiting Ctrl-C or an
        // exception of the callback stops the study before runRows().
        py::gil_scoped_acquire gil;
        watch.poll();
      }
      run.runRows(&watch);
      run.writeTrace();
      run.writePlots();
      // After the writing steps: a failure or a stop in the rows, the trace or the plots throws
      // past it.
      run.commit();
      result.standard_output = run.standardOutputText();
      result.cycles = run.drawn().pv_cycles;
    }
  } catch (const RunFailure& failure) {
    raiseFailure(failure);
  } catch (const Stopped&) {
    throw py::error_already_set();
  }
  // Timed polls are at least 50 ms apart, so a study of 200 rows done in 30 ms is told (0, 200) at
  // the start and (200, 200) here. An exception raised by this last call reaches the caller when
  // commit() has already run.
  if (!call.progress.is_none())
    call.progress(static_cast<unsigned long long>(total), static_cast<unsigned long long>(total));
  if (table) result.table = table->result();
  return result;
}

py::object progressOf(const py::kwargs& kwargs) {
  if (!kwargs.contains("progress")) return py::none();
  py::object progress = kwargs["progress"];
  if (!progress.is_none() && !PyCallable_Check(progress.ptr())) throw py::type_error("progress= takes a callable");
  return progress;
}

// The path `file=` names, or "" without one.
std::string fileOf(const py::kwargs& kwargs) {
  if (!kwargs.contains("file") || kwargs["file"].is_none()) return "";
  return py::module_::import("os").attr("fspath")(kwargs["file"]).cast<std::string>();
}

// plot(), pv(), trace(): their output to file= or returned, so the keyword
// of the option it stands for is not taken.
void refuseOutputKeyword(const py::kwargs& kwargs, const char* function, const char* option) {
  // The keyword's presence alone is refused, so svg=None raises in plot() too.
  for (const SweepOptionSpec& entry : sweepOptionTable())
    if (std::string(entry.name) == option && kwargs.contains(keywordOf(entry)))
      throw py::type_error(std::string(function) + "() writes to file= (or returns the text), not " +
                           keywordOf(entry) + "=");
}

py::object sweep(const py::kwargs& kwargs) {
  Call call{sweepArguments(kwargs, {"progress"}, "sweep"), true, false, progressOf(kwargs)};
  return run(call, parsed(call.arguments)).table;
}

// A call whose one output, `option`, goes to file= or comes back as text.
py::object drawing(const py::kwargs& kwargs, const char* function, const char* option) {
  refuseOutputKeyword(kwargs, function, option);
  const std::string file = fileOf(kwargs);
  // An empty file name, given or by default, sends standard output to memory; the option added
  // below then names standard output as its file, and the text is read from there.
  Call call{sweepArguments(kwargs, {"progress", "file"}, function), false, file.empty(), progressOf(kwargs)};
  call.arguments.push_back(std::string(option) + "=" + (file.empty() ? kStandardOutputName : file));
  CallResult result = run(call, parsed(call.arguments));
  if (!file.empty()) return py::none();
  return text(result.standard_output);
}

py::object plot(const py::kwargs& kwargs) { return drawing(kwargs, "plot", "--svg"); }
py::object pv(const py::kwargs& kwargs) { return drawing(kwargs, "pv", "--pv"); }
py::object ts(const py::kwargs& kwargs) { return drawing(kwargs, "ts", "--ts"); }

// Works as drawing() does, except that without file= no output option is added: the text is then
// what the run wrote to standard output.
py::object trace(const py::kwargs& kwargs) {
  refuseOutputKeyword(kwargs, "trace", "--trace-file");
  const std::string file = fileOf(kwargs);
  Call call{sweepArguments(kwargs, {"progress", "file"}, "trace"), false, file.empty(), progressOf(kwargs)};
  if (!file.empty()) call.arguments.push_back("--trace-file=" + file);
  // Without trace=, the study's one ratio.
  if (!kwargs.contains("trace") || kwargs["trace"].is_none()) {
    // Parsed once just to learn the study's ratios, then again below with --trace added: a study
    // at phi 0.9 alone gets --trace=0.9. roundTrip() writes digits that read back as the same
    // double, so the traced ratio equals the study's.
    const SweepOptions options = parsed(call.arguments);
    if (options.phis().size() != 1)
      throw py::value_error("trace() needs trace=PHI: the study has " + std::to_string(options.phis().size()) +
                            " ratios");
    call.arguments.push_back("--trace=" + roundTrip(options.phis()[0]));
  }
  CallResult result = run(call, parsed(call.arguments));
  if (!file.empty()) return py::none();
  return text(result.standard_output);
}

py::array numbers(const std::vector<double>& values) {
  py::array_t<double> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return std::move(array);
}

// The P-V diagram's cycles as arrays, each a dict.
py::list pvCycles(const py::kwargs& kwargs) {
  refuseOutputKeyword(kwargs, "pv_cycles", "--pv");
  // The diagram goes to memory and its text is not used; only the cycles are read from the result.
  Call call{sweepArguments(kwargs, {"progress"}, "pv_cycles"), false, true, progressOf(kwargs)};
  call.arguments.push_back(std::string("--pv=") + kStandardOutputName);
  const CallResult result = run(call, parsed(call.arguments));
  py::list cycles;
  for (const PvCycle& cycle : result.cycles) {
    py::dict entry;
    entry["fuel"] = text(cycle.fuel);
    entry["fuel_index"] = cycle.fuel_index;
    // cycle.inputs follows the order of studyInputs(), so one index serves both.
    for (int i = 0; i < kRowInputCount; ++i) entry[studyInputs()[i].name] = cycle.inputs[i];
    entry["phi"] = cycle.phi;
    // A cycle at phi 0.8 whose lambda is NaN gets 1 / 0.8 = 1.25.
    entry["lambda"] = std::isnan(cycle.lambda) ? 1.0 / cycle.phi : cycle.lambda;  // as the table's column
    entry["dissociation"] = productsWord(cycle.products);
    entry["valid"] = cycle.valid;
    entry["notes"] = text(cycle.notes);
    std::vector<double> ratio, bar;
    for (const auto& [v, p] : pvPath(cycle)) {
      ratio.push_back(v);
      bar.push_back(p);
    }
    entry["V_V2"] = numbers(ratio);
    entry["P_bar"] = numbers(bar);
    std::vector<double> V, P, T;
    for (const PvPoint& point : cycle.expansion) {
      V.push_back(point.V);
      P.push_back(point.P);
      T.push_back(point.T);
    }
    py::dict expansion;
    expansion["V_m3"] = numbers(V);
    expansion["P_Pa"] = numbers(P);
    expansion["T_K"] = numbers(T);
    entry["expansion"] = expansion;
    std::vector<double> states_V = {cycle.V1, cycle.V2, cycle.V3}, states_P = {cycle.P1, cycle.P2, cycle.P3};
    // State 4 is the expansion's last point. Without an expansion the arrays hold three states, so
    // a reader must not count on four.
    if (!cycle.expansion.empty()) {
      states_V.push_back(cycle.expansion.back().V);
      states_P.push_back(cycle.expansion.back().P);
    }
    py::dict states;
    states["V_m3"] = numbers(states_V);
    states["P_Pa"] = numbers(states_P);
    entry["states"] = states;
    cycles.append(entry);
  }
  return cycles;
}

// The sweep's fuels by name: the library's, the alcohols, the named blends.
py::object fuels() {
  struct Named {
    std::string name;
    const char* kind;
    std::string shares;
  };
  std::vector<Named> names;
  for (const FuelEntry& entry : kFuelLibrary) names.push_back({entry.name, "library", ""});
  for (const FuelEntry& entry : kAlcohols) names.push_back({entry.name, "alcohol", ""});
  for (const NamedBlend& blend : kNamedBlends) {
    // Parts are written name:percent with a plus between them: x at 10 and y at 90 give
    // "x:10+y:90".
    std::string shares;
    for (const BlendPart& part : blend.parts)
      shares += (shares.empty() ? "" : "+") + std::string(part.fuel) + ":" + shortNumber(part.percent);
    names.push_back({blend.name, "blend", shares});
  }
  py::list name, kind, shares;
  // Columns, not rows: each fuel adds one entry to every list and vector, so a new column must be
  // filled in the loop and also put into the dict.
  std::vector<double> C, H, O, lcv, molar_mass, stoich_o2, afr;
  for (const Named& named : names) {
    Fuel fuel;
    takeSweepFuel(named.name, fuel);
    const FuelProperties& p = fuel.properties;
    name.append(named.name);
    kind.append(named.kind);
    shares.append(named.shares);
    C.push_back(p.carbon_atoms);
    H.push_back(p.hydrogen_atoms);
    O.push_back(p.oxygen_atoms);
    lcv.push_back(p.lcv);
    molar_mass.push_back(p.molar_mass);
    stoich_o2.push_back(p.stoich_o2);
    afr.push_back(stoichiometricAirFuelRatio(p));
  }
  py::dict table;
  table["name"] = name;
  table["kind"] = kind;
  table["shares"] = shares;
  table["fuel_C"] = numbers(C);
  table["fuel_H"] = numbers(H);
  table["fuel_O"] = numbers(O);
  table["fuel_LCV_kJ_kg"] = numbers(lcv);
  table["molar_mass_kg_kmol"] = numbers(molar_mass);
  table["stoich_O2_kmol"] = numbers(stoich_o2);
  table["AFR_stoich"] = numbers(afr);
  try {
    return py::module_::import("pandas").attr("DataFrame")(table);
  } catch (const py::error_already_set& error) {
    // Only an ImportError falls back to the dict of arrays; other errors go on to the caller.
    if (!error.matches(PyExc_ImportError)) throw;
  }
  py::object numpy = py::module_::import("numpy");
  // The text columns are still lists here. The object type keeps Python's own str in them, where
  // numpy would otherwise pick a fixed-width text type.
  for (const char* text : {"name", "kind", "shares"})
    table[text] = numpy.attr("array")(table[text], py::arg("dtype") = "O");
  return std::move(table);
}

// The options as keywords, in the usage's order.
py::list options() {
  py::list list;
  for (const SweepOptionSpec& option : sweepOptionTable()) {
    // Left out as in optionOfKeyword(), so each keyword listed is one that sweepArguments() knows.
    if (option.alone) continue;
    py::dict entry;
    entry["keyword"] = keywordOf(option);
    entry["option"] = option.name;
    entry["value"] = option.argument ? py::str(option.argument) : py::object(py::none());
    // The value it takes when given without one (True as its keyword): --cycle's ideal.
    entry["bare"] = option.bare ? py::str(option.bare) : py::object(py::none());
    entry["repeats"] = option.repeats;
    entry["implies"] = option.implies ? py::str(option.implies) : py::object(py::none());
    entry["help"] = option.help;
    list.append(entry);
  }
  return list;
}

// A docstring for the study calls: every keyword with its option's help.
std::string keywordsText() {
  std::string text;
  for (const SweepOptionSpec& option : sweepOptionTable()) {
    if (option.alone) continue;
    text += "  " + keywordOf(option) + " (" + option.name + (option.argument ? std::string(" ") + option.argument : "") +
            "): ";
    // Line breaks in the help become spaces, so each option takes one line of the docstring.
    for (const char* c = option.help; *c; ++c) text += *c == '\n' ? ' ' : *c;
    text += "\n";
  }
  return text;
}

// The module's own number text, the table's form: for checks that a value
// is its CSV cell.
std::string numberText(double value) { return roundTrip(value); }

}  // namespace

}  // namespace adiabat::python

PYBIND11_MODULE(adiabat, module) {
  using namespace adiabat::python;
  module.doc() =
      "adiabat-sweep's studies from Python: one call per study, its table a pandas.DataFrame\n"
      "(a dict of numpy arrays without pandas), with the same numbers as the command's CSV.";
  module.attr("__version__") = ADIABAT_VERSION;
  // Built once, at import, from the option table and shared by the docstrings of the six study
  // calls, so a keyword added to the table shows up in each of them.
  const std::string keywords = keywordsText();
  const std::string common =
      "The keywords are adiabat-sweep's options in Python's style (--compression-ratio is\n"
      "compression_ratio); each takes a number, a text in the command's syntax (\"0.6:1.4:0.1\"),\n"
      "a range object, a list, a tuple or a numpy array; a flag takes True or False; None leaves\n"
      "an option out. progress=callable(done, total) is called as the rows go. A refusal of the\n"
      "command raises ValueError (OSError for a file) with its message.\n\nKeywords:\n" +
      keywords;
  // pybind11 copies a docstring, so the c_str() of a temporary will do here and below. The study
  // functions take py::kwargs alone, so a positional argument raises TypeError.
  module.def("sweep", &sweep,
             ("sweep(**options)\n\nRuns the study and returns its table: a pandas.DataFrame with the CSV's\n"
              "columns (numbers as float64, NaN where a cell is empty, valid as bool, texts as str),\n"
              "or a dict of numpy arrays when pandas does not import. csv=, svg=, plot_each=, pv=, ts=\n"
              "and trace_file= write the command's files as well.\n\n" +
              common)
                 .c_str());
  module.def("plot", &plot,
             ("plot(file=None, **options)\n\nThe sweep's plot: its SVG text, or written to file= (PNG or PDF for a\n"
              "name ending in .png or .pdf, as --svg).\n\n" +
              common)
                 .c_str());
  module.def("pv", &pv,
             ("pv(file=None, **options)\n\nThe P-V diagram: its SVG text, or written to file= (PNG or PDF by its\n"
              "name, as --pv).\n\n" +
              common)
                 .c_str());
  module.def("ts", &ts,
             ("ts(file=None, **options)\n\nThe T-s diagram of the P-V diagram's cycles: its SVG text, or written to\n"
              "file= (PNG or PDF by its name, as --ts).\n\n" +
              common)
                 .c_str());
  module.def("trace", &trace,
             ("trace(file=None, **options)\n\nThe step-by-step trace of the passes at trace=PHI (or the study's one\n"
              "ratio): its text, or written to file=.\n\n" +
              common)
                 .c_str());
  module.def("pv_cycles", &pvCycles,
             ("pv_cycles(**options)\n\nThe cycles the P-V diagram draws (pv_phi=, pv_select=), each a dict: the\n"
              "row's inputs, phi, dissociation, valid and notes; V_V2 and P_bar, the closed path as drawn\n"
              "(V/V2, pressure in bar); states (V_m3, P_Pa of states 1 to 4) and the expansion's\n"
              "computed points (V_m3, P_Pa, T_K).\n\n" +
              common)
                 .c_str());
  module.def("fuels", &fuels,
             "fuels()\n\nThe fuels sweep() knows by name (the library, the alcohols, the named blends)\n"
             "with their data: atoms, lower calorific value, molar mass, O2 and air at phi = 1.");
  module.def("options", &options, "options()\n\nEvery option as a dict: keyword, option, value, bare (the value it takes when\ngiven without one, True), repeats, implies, help.");
  module.def("usage", &adiabat::sweepUsage, "usage()\n\nadiabat-sweep's --help text.");
  module.def("number_text", &numberText,
             "number_text(x)\n\nx as the table writes it: the shortest text that reads back as x ('0' for\n"
             "either zero, 'nan').");
}
