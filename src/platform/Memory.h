#pragma once
// Memory the program has freed but the C library still holds. A page switch frees the page
// left behind (its widgets, its web view and the engine's side of both) as many small blocks
// among blocks still in use; the allocator keeps them all for later and hands none back, so
// after each switch the program stays as large as it was at its largest moment.

namespace Memory {

// Gives the heap memory freed so far back to the system. Takes some milliseconds and holds
// the allocator meanwhile: for idle time, never inside a page switch.
void ReturnFreedToSystem();

} // namespace Memory
