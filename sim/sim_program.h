#pragma once

#include "sim/sim_options.h"

namespace sim {

// Runs the simulator until SIGINT or SIGTERM (or a hang-up fault): links the
// line, prints the ready line on stdout, answers requests. Returns the exit
// status.
int runSimulator(const SimOptions& options);

}  // namespace sim
