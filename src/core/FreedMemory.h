#pragma once

// How freed memory goes back to the system.
//
// glibc raises its mmap threshold to the size of every large block freed (up to 32 MiB), and its
// trim threshold to twice that. After one 3 MiB picture buffer has been freed, later ones come from
// the heap of the thread that asks, and each such heap keeps up to twice that free at its end.
// malloc_trim() only shortens the main heap's end, so after a batch of pictures on a pool of threads
// every heap the pool used holds megabytes nobody uses, for the rest of the process.

namespace tulvo {

// Keeps glibc's thresholds fixed at their defaults: large blocks are mapped and unmapped on their
// own, and a thread's heap gives back its free end as soon as it passes the trim threshold. Call it
// once, first thing in main(). Answers false when the allocator refused the settings.
bool returnFreedMemoryPromptly();

} // namespace tulvo
