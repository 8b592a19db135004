/*
 * Brings the index in line with the files on disk. A run scans the roots, compares each file's
 * sizes and times with the stored stamps, removes rows of files that are gone, and reads the new
 * or changed ones on worker threads. The workers share an atomic counter that deals out files and
 * a queue that carries finished rows back. Only the calling thread touches the store, committing
 * one batch at a time and reporting progress after each.
 */
#include "archive/ArchiveIndexer.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveError.h"
#include "archive/ArchiveStore.h"
#include "archive/RecordFileScanner.h"
#include "archive/RecordIndexReader.h"
#include "platform/ParallelLimit.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {

using SFile = CRecordFileScanner::SFile;

CArchiveStore::SStamp StampOf(const SFile& file)
{
    return {file.size, file.mtimeNs, file.dataSize, file.dataMtimeNs};
}

// The character after the root must be a slash, so "/data/rec" covers "/data/rec/x" but not
// "/data/records/x". The root "/" is a case of its own because it already ends in the slash.
bool IsUnder(const std::string& path, const std::vector<std::string>& roots)
{
    for (const std::string& root : roots)
        if (path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                             (root == "/" || path[root.size()] == '/')))
            return true;
    return false;
}

// Follows symbolic links, so a link whose target is gone counts as absent.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Reads files on worker threads and hands their rows to the one thread that writes them.
class CRowQueue {
public:
    void Push(SArchiveRow row)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_rows.push_back(std::move(row));
        }
        // Notified after the lock is released, so the woken thread can take it at once.
        m_changed.notify_one();
    }
    // Each worker calls this once, after its last Push: Take compares the count with the number of
    // workers to know that no more rows can come.
    void WorkerDone()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_nDone;
        }
        m_changed.notify_one();
    }
    // Up to max rows: waits until there are that many, or a while has passed with some, so that a
    // transaction holds many rows and a slow reading still shows; empty once every worker is done and
    // nothing is left.
    std::vector<SArchiveRow> Take(std::size_t max, std::size_t workers)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            // wait_for returns the predicate's value, so false means the 250 ms ran out. With a
            // max of 64 and 10 rows waiting, the timeout hands over those 10; with none it waits
            // again. An empty result can therefore only mean the end.
            const bool full = m_changed.wait_for(guard, std::chrono::milliseconds(250),
                                                 [&] { return m_rows.size() >= max || m_nDone == workers; });
            if (full || !m_rows.empty())
                break;
        }
        std::vector<SArchiveRow> rows;
        while (!m_rows.empty() && rows.size() < max) {
            rows.push_back(std::move(m_rows.front()));
            m_rows.pop_front();
        }
        return rows;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<SArchiveRow> m_rows;
    std::size_t m_nDone = 0;
};

}  // namespace

// A folder passes, and a file passes only if its name is that of a record. The scan itself is not
// run, so this is cheap to ask before Run.
std::vector<std::string> CArchiveIndexer::Missing(const std::vector<std::string>& roots)
{
    std::vector<std::string> missing;
    for (const std::string& root : roots) {
        struct stat st {};
        if (::stat(root.c_str(), &st) != 0 || (!S_ISDIR(st.st_mode) && !CRecordFileScanner::IsRecordName(root)))
            missing.push_back(root);
    }
    return missing;
}

CArchiveIndexer::SCounts CArchiveIndexer::Run(const std::vector<std::string>& roots, const ProgressFn& progress)
{
    SCounts counts;
    CRecordFileScanner scanner;
    std::vector<std::string> absoluteRoots;
    for (const std::string& root : roots) {
        scanner.Add(root);
        absoluteRoots.push_back(CRecordFileScanner::Absolute(root));
    }
    counts.problems = scanner.Problems();

    CArchiveStore store(m_db);
    std::unordered_map<std::string, CArchiveStore::SStamp> known = store.Stamps();
    std::vector<SFile> toRead;
    for (const SFile& file : scanner.Files()) {
        const auto it = known.find(file.path);
        if (it != known.end() && it->second == StampOf(file))
            ++counts.unchanged;
        else
            toRead.push_back(file);
        // Erased whether changed or not, so that only paths the scan did not meet remain in the
        // map.
        if (it != known.end())
            known.erase(it);
    }
    // What is left was not found: gone from the folders walked, or gone altogether.
    std::vector<std::string> gone;
    // A path under the roots is dropped when the scan no longer finds it, even if something still
    // exists there. A path elsewhere is dropped only when it has vanished, so indexing one folder
    // keeps the rows of the others.
    for (const auto& [path, stamp] : known)
        if (IsUnder(path, absoluteRoots) || !Exists(path))
            gone.push_back(path);
    std::sort(gone.begin(), gone.end());
    if (!gone.empty()) {
        store.Begin();
        for (const std::string& path : gone)
            store.Remove(path);
        store.Commit();
        counts.removed = gone.size();
    }

    std::atomic<std::size_t> next {0};
    std::atomic<bool> cancel {false};
    CRowQueue queue;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than files: 8 jobs for 3 files give 3. With nothing to read there is still
    // one worker, which reports itself done at once and so lets Take return empty.
    const std::size_t workers =
        std::max<std::size_t>(1, std::min<std::size_t>(m_nJobs == 0 ? cores : m_nJobs, toRead.size()));
    auto work = [&] {
        // The records are spread over the cores already: each is read on its worker alone.
        const CParallelLimit oneThread(workers > 1 ? 1 : 0);
        // next++ gives each index to one worker only. The cancel flag is looked at between files,
        // so a record already being read is finished.
        for (std::size_t i; !cancel && (i = next++) < toRead.size();) {
            SArchiveRow row = CRecordIndexReader::Read(toRead[i].path);
            // The stamp is the one from the scan, not a fresh one. A file that changes after the
            // scan then differs from its row on the next run and is read again.
            row.size = toRead[i].size;
            row.mtimeNs = toRead[i].mtimeNs;
            row.dataSize = toRead[i].dataSize;
            row.dataMtimeNs = toRead[i].dataMtimeNs;
            queue.Push(std::move(row));
        }
        queue.WorkerDone();
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < workers; ++t)
        pool.emplace_back(work);

    std::size_t done = 0;
    try {
        for (std::vector<SArchiveRow> rows; !(rows = queue.Take(kBatch, workers)).empty();) {
            store.Begin();
            for (const SArchiveRow& row : rows) {
                store.Put(row);
                // An unreadable record is stored with its code and counts in both failed and
                // indexed. Its stamp is stored too, so it is not read again until the file
                // changes.
                counts.failed += row.code != 0 ? 1 : 0;
            }
            store.Commit();
            done += rows.size();
            counts.indexed += rows.size();
            // Rows read but not yet written are dropped: a cancel stops at the batch it is in.
            if (progress && !progress(done, toRead.size())) {
                cancel = true;
                break;
            }
        }
    } catch (...) {
        // The workers must be joined before the exception leaves: they use this function's locals
        // by reference, and destroying a joinable std::thread ends the program. Setting cancel
        // first keeps that wait down to the records in hand.
        store.Rollback();
        cancel = true;
        for (std::thread& t : pool)
            t.join();
        throw;
    }
    // Needed after a cancel as well, where the workers may still be finishing a record whose row
    // nobody will take.
    for (std::thread& t : pool)
        t.join();
    counts.cancelled = cancel;
    return counts;
}
