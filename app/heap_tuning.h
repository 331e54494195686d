#pragma once

namespace tronvel {

// Lets the C library's heaps grow in large steps. Call once, early in main:
// the store reads a long list on several threads, and with glibc's default a
// new thread's heap grows a page at a time, one system call each, all of
// them queueing on the process's memory map. Does nothing elsewhere.
void tune_heap_growth();

}  // namespace tronvel
