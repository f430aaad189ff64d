#ifndef PARAINDENT_APP_STANDARD_STREAMS_H_
#define PARAINDENT_APP_STANDARD_STREAMS_H_

#include <string>

#include "textio/file_system.h"

/// Standard input and output as files for the line reader and writer, which
/// read and write them as bytes: on Windows too, CR LF stays CR LF.
FileHandle StandardInput();
FileHandle StandardOutput();

/// True when `reason`, the message of a failed write, says that the reader at
/// the other end of a pipe has gone: nothing more needs saying to anyone.
bool IsBrokenPipe(const std::string& reason);

#endif  // PARAINDENT_APP_STANDARD_STREAMS_H_
