#pragma once
// How many threads may run at once: the cores this process may run on (its
// CPU affinity, so that a process pinned to two cores plans for two), at
// least 1. std::thread::hardware_concurrency counts every core online.
namespace tekpal {

unsigned UsableCores();

}  // namespace tekpal
