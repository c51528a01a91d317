#pragma once
// Test, benchmark and screenshot processes run under a guard that refuses and records every
// name lookup and connection beyond this machine's loopback, their children's too; a process
// whose run recorded any fails.

namespace NetGuard {

// Runs this process again with the guard loaded, unless it already runs under it; returns
// only in the guarded process.
void RunGuarded(char** argv);

// What was recorded since RunGuarded, printed to stderr: `result` when nothing was, else a
// failure.
int Finish(int result);

} // namespace NetGuard
