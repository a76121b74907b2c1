#pragma once
// How the process's heap gives memory back. A project's load, its build and
// its close each allocate and free tens of megabytes on several threads; by
// default the C library hands each freed stretch back to the system at once,
// and the next load faults it all in again page by page, which costs more
// than the loading itself. The program asks for the freed memory to be kept
// for reuse once, at start.
void KeepFreedHeapForReuse();
