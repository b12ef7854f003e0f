// The solver's trouble as the dialogue shows it, written to the console or,
// for a trace, gathered as the same records.
#include "messages/messages.h"

#include "console/console.h"

namespace adiabat {

namespace {

// Each message's statements, to `out` (listWrite, or a gatherer of text).
template <typename Out>
void outOfRangeMessage(Out&& out, double T) {
  out({"//PAREQ6// TEMP out of Kp data range", T});
}

template <typename Out>
void rejectedRootMessage(Out&& out, const RejectedRoot& rejected) {
  out({"ERROR IN PAREQ6"});
  out({"TEMP =", rejected.T, " KP1 =", rejected.kp.kp1, " KP2 =", rejected.kp.kp2});
  out({"SOLN =", rejected.root});
  out({"A(1) TAKEN AS ", rejected.substitute});
}

template <typename Out>
void notConvergedMessage(Out&& out) {
  out({"Combustion temperature did not converge"});
}

template <typename Out>
void notPhysicalMessage(Out&& out) {
  out({"Combustion temperature is not physical"});
}

void write(std::initializer_list<ListItem> items) { listWrite(items); }

// Gathers the statements' records as text.
struct Gather {
  std::string& text;
  void operator()(std::initializer_list<ListItem> items) const { text += listText(items); }
};

}  // namespace

void writeOutOfRange(double T) { outOfRangeMessage(write, T); }

void writeRejectedRoot(const RejectedRoot& rejected) { rejectedRootMessage(write, rejected); }

void writeNotConverged() { notConvergedMessage(write); }

void writeNotPhysical() { notPhysicalMessage(write); }

std::string outOfRangeText(double T) {
  std::string text;
  outOfRangeMessage(Gather{text}, T);
  return text;
}

std::string rejectedRootText(const RejectedRoot& rejected) {
  std::string text;
  rejectedRootMessage(Gather{text}, rejected);
  return text;
}

std::string notConvergedText() {
  std::string text;
  notConvergedMessage(Gather{text});
  return text;
}

std::string notPhysicalText() {
  std::string text;
  notPhysicalMessage(Gather{text});
  return text;
}

}  // namespace adiabat
