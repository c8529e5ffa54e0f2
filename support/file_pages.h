#pragma once
// The memory pages of read-only data mapped from the program's file (the compiled-in assets):
// their bytes can be read from the file instead, so that their pages never come into the
// process's memory; and pages that did come in can be let go once the data have been read
// through (the system reads them back from the file should they be touched again).
#include <cstddef>

// Copies count bytes that lie at `at` in the program's read-only data from the program's file,
// through the system's file cache: no page of them is mapped into this process, where touching
// the memory would map a whole run of pages around each one (up to a large folio, megabytes on
// newer kernels). Returns false where the bytes are not such data or the file cannot be read
// (other systems, a program started through the dynamic loader): read the memory then. Safe to
// call from several threads.
bool ReadProgramData(const void* at, void* buf, size_t count);

// Drops the whole pages inside [begin, end), and only where the range lies in one of the
// program's read-only segments (never in memory the program wrote, which would be lost). Returns
// whether pages were dropped; does nothing, and returns false, on systems other than Linux.
// Safe to call from several threads, also while others read the same bytes.
bool DropFilePages(const void* begin, const void* end);
