// How many cores a rewriter may spread its work over.
#pragma once

namespace batch {

// The cores this process may run on (taskset, a container's CPU set), not
// merely those of the machine; at least 1.
unsigned UsableCores();

}  // namespace batch
