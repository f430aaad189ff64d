#ifndef PARAINDENT_WEB_PAGE_IO_H_
#define PARAINDENT_WEB_PAGE_IO_H_

#include "textio/file_system.h"

// A page has no files: the bytes of the one run in progress live in
// JavaScript, and these two handles stand for them. The reader and the
// writer are attached to them and move the bytes across in their own blocks,
// so the WebAssembly memory never holds more than a block of either.

/// The input of the run: the Uint8Array given to paraindent.format.
constexpr FileHandle kPageInput = 0;
/// The output of the run, gathered in JavaScript block by block.
constexpr FileHandle kPageOutput = 1;

#endif  // PARAINDENT_WEB_PAGE_IO_H_
