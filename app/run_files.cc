#include "app/run_files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "format/text_run.h"
#include "platform/interrupt.h"

// Why batches. Putting a file's data on the disk costs a journal commit,
// and one per file, each waited for before the next file is begun, made a
// folder of thousands of small files ten times slower than copying it and
// syncing once. A batch's files are all written first (the system starts
// writing each back as it goes), then flushed one after another: the first
// flush commits the journal for most of the batch, and the others find
// little left to do. Only then is any moved over its output, so that each
// output is still the earlier one or the whole new one, after a crash at
// any point; a crash loses at most the batch in hand.
//
// The bounds: 256 files, so that no more temporary files wait than the
// interrupt handler can name (MostTempsKnown, with room for every job's);
// half the limit of open files, as each waiting copy holds two; and 64 MiB
// of copies, which the system holds dirty at once without strain and which
// bounds the work a crash loses.

std::size_t FilesInBatch(std::size_t open_file_limit) {
  const std::size_t by_descriptors = open_file_limit > 64 ? (open_file_limit - 64) / 4 : 1;
  return std::clamp<std::size_t>(by_descriptors, 1, MostFilesInBatch);
}

static_assert(MostFilesInBatch * 2 <= static_cast<std::size_t>(MostTempsKnown));

namespace {

/// Runs `work` on `threads` threads of its own, the calling thread drawing
/// the progress line until they are done. The threads leave signals to the
/// calling thread, whose handler removes every job's temporary file.
void OnThreads(unsigned threads, const std::function<void()>& work,
               const std::function<void()>& tick) {
  std::mutex lock;
  std::condition_variable finished;
  unsigned running = threads;
  std::vector<std::thread> started;
  {
    // Started with the ending signals blocked, which they keep.
    InterruptsHeld held;
    for (unsigned i = 0; i < threads; ++i) {
      started.emplace_back([&] {
        LeaveInterruptsToMainThread();
        work();
        const std::lock_guard<std::mutex> guard(lock);
        if (--running == 0) finished.notify_one();
      });
    }
  }
  {
    std::unique_lock<std::mutex> guard(lock);
    while (running > 0) {
      finished.wait_for(guard, std::chrono::milliseconds(250));
      guard.unlock();
      tick();
      guard.lock();
    }
  }
  for (std::thread& thread : started) thread.join();
}

}  // namespace

bool RunCopies(std::size_t count, unsigned jobs, bool flush_folders, ProgressLine* progress,
               const std::function<void(std::size_t i, CopyJob* job)>& make,
               const std::function<bool(std::size_t i, const CopyJob& job)>& report,
               const std::function<void(const Error& err)>& folder_failed) {
  const std::size_t batch_files = FilesInBatch(OpenFileLimit());
  std::atomic<std::size_t> files_done{0};
  std::atomic<std::uint64_t> bytes_written{0};
  const auto tick = [&] { progress->Update(files_done.load(), bytes_written.load()); };
  std::size_t start = 0;
  while (start < count) {
    const std::size_t last = std::min(count, start + batch_files);
    // Made a batch at a time: a run of thousands of files holds no more.
    std::vector<std::unique_ptr<CopyJob>> batch(last - start);
    for (std::size_t i = start; i < last; ++i) {
      batch[i - start] = std::make_unique<CopyJob>();
      make(i, batch[i - start].get());
    }
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(jobs, last - start));

    // Written, until the batch's files or bytes run out.
    std::atomic<std::size_t> next{start};
    std::atomic<std::uint64_t> batch_bytes{0};
    OnThreads(
        threads,
        [&] {
          // The thread's own buffers, for each of its files.
          TextRun run;
          while (batch_bytes.load() < MostBytesInBatch) {
            const std::size_t i = next.fetch_add(1);
            if (i >= last) break;
            CopyJob* job = batch[i - start].get();
            WriteCopy(job, &run, &bytes_written);
            // The rest of the copy on its way to the disk at once, its
            // blocks allocated now: the flushes to come then find them in
            // the journal's one commit, not one commit each.
            if (job->result == FormatResult::kWritten) StartWriteBack(job->temp, 0, 0);
            batch_bytes.fetch_add(job->bytes);
            files_done.fetch_add(1);
          }
        },
        tick);
    const std::size_t end = std::min(next.load(), last);

    // On the disk, each file's errors its own.
    std::atomic<std::size_t> next_sync{start};
    OnThreads(
        std::min<unsigned>(threads, static_cast<unsigned>(end - start)),
        [&] {
          for (std::size_t i; (i = next_sync.fetch_add(1)) < end;) SyncCopy(batch[i - start].get());
        },
        tick);

    // Moved into place in order, and the folders' entries flushed once each.
    for (std::size_t i = start; i < end; ++i) MoveCopy(batch[i - start].get());
    if (flush_folders) {
      std::vector<FileIdentity> flushed;
      for (std::size_t i = start; i < end; ++i) {
        CopyJob& job = *batch[i - start];
        FileIdentity folder;
        if (!job.moved || !FolderIdentity(job.folder, &folder) ||
            std::find(flushed.begin(), flushed.end(), folder) != flushed.end()) {
          continue;
        }
        flushed.push_back(folder);
        Error err;
        if (!SyncFolder(job.folder, &err)) {
          err.subject = job.place.folder;
          progress->Clear();
          folder_failed(err);
        }
      }
    }
    for (std::size_t i = start; i < end; ++i) EndCopy(batch[i - start].get());

    for (std::size_t i = start; i < end; ++i) {
      progress->Clear();
      if (!report(i, *batch[i - start])) return false;
    }
    // Jobs made but not taken wait for the next batch, made again.
    for (std::size_t i = end; i < last; ++i) EndCopy(batch[i - start].get());
    start = end;
  }
  progress->Clear();
  return true;
}
