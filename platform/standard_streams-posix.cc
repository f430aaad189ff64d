/*
 * Gives the standard input and output descriptors as file handles.
 */
#include "platform/standard_streams.h"

#include <unistd.h>

FileHandle StandardInput() { return STDIN_FILENO; }

FileHandle StandardOutput() { return STDOUT_FILENO; }
