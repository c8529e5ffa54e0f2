#pragma once
// Letting go of the memory pages of read-only data mapped from the program's file (the
// compiled-in assets): once such data have been read through, their pages can leave the
// process's memory, and the system reads them back from the file should they be touched again.

// Drops the whole pages inside [begin, end), and only where the range lies in a read-only
// private mapping of a file (never in memory the program wrote, which would be lost). Returns
// whether pages were dropped; does nothing, and returns false, on systems other than Linux.
// Safe to call from several threads, also while others read the same bytes.
bool DropFilePages(const void* begin, const void* end);
