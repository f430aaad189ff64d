#ifndef PARAINDENT_PLATFORM_STANDARD_STREAMS_H_
#define PARAINDENT_PLATFORM_STANDARD_STREAMS_H_

#include "platform/file_system.h"

/// Standard input and output as files for the line reader and writer, which
/// read and write them as bytes: on Windows too, CR LF stays CR LF.
FileHandle StandardInput();
FileHandle StandardOutput();

#endif  // PARAINDENT_PLATFORM_STANDARD_STREAMS_H_
