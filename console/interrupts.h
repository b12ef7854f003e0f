// The console run's answer to an interrupt.
#pragma once

namespace adiabat {

// Writes the finished statements, then ends the run as `signal_number` asks
// (kHandledSignals); while the buffer is being written out, only keeps the
// signal for the end of that write. Async-signal-safe.
void actOnInterrupt(int signal_number);

}  // namespace adiabat
