#ifndef PARAINDENT_APP_RUN_FILES_H_
#define PARAINDENT_APP_RUN_FILES_H_

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/format_file.h"
#include "app/progress_line.h"

/// The most files of one batch: no more copies than this wait, written and
/// open, to be moved into place together.
inline constexpr std::size_t MostFilesInBatch = 256;
/// The most bytes of copies one batch writes before it is closed.
inline constexpr std::uint64_t MostBytesInBatch = std::uint64_t{64} << 20;

/// How many files one batch may hold under the limit of open files, at most
/// MostFilesInBatch: each copy waiting holds two descriptors (its
/// temporary file and its output folder), and at least half the limit is
/// left for the rest of the run (inputs, the folders of the walk, the jobs).
std::size_t FilesInBatch(std::size_t open_file_limit);

/// Runs the copies of `count` files, `jobs` at once, a batch at a time:
/// each copy of a batch is written to its temporary file; then each file is
/// put on the disk once all the batch's are written; then each is moved
/// over its output, in order; then, with `flush_folders`, each folder the
/// batch moved copies into has its entries put on the disk, once. `make`
/// fills the job of file `i` (a job whose result is already a failure is
/// only reported); `report` is called for each file in order once its copy
/// is in place or has failed, and returns false to end the run there;
/// `folder_failed` is told of a folder that could not be flushed. The
/// progress line is kept up to date meanwhile, and cleared before each
/// report. False when `report` ended the run.
bool RunCopies(std::size_t count, unsigned jobs, bool flush_folders, ProgressLine* progress,
               const std::function<void(std::size_t i, CopyJob* job)>& make,
               const std::function<bool(std::size_t i, const CopyJob& job)>& report,
               const std::function<void(const Error& err)>& folder_failed);

#endif  // PARAINDENT_APP_RUN_FILES_H_
