// bench_roster.h -- writes a modder's large roster for the benchmarks and tools/bench.sh.
#pragma once

#include <string>

// Makes the folder `out` a copy of the gamedata folder `shipped` (links to its files) whose two
// roster files hold every shipped fighter `copies` times over the same portraits; false when it
// can't be written (`out` must not exist yet).
bool write_large_gamedata(const std::string& shipped, const std::string& out, int copies);
