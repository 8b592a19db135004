#pragma once

#include "archive/ArchiveRow.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CArchiveDatabase;

// One run of the index over folders: finds the record files, reads those that are new or whose size or
// time changed on `jobs` threads, drops the rows of files that are gone, and writes the rows in batches,
// each its own transaction, so that an interrupted or cancelled run leaves an index of what it finished.
class CArchiveIndexer {
public:
    struct SCounts {
        std::size_t indexed = 0;    // read and written in this run
        std::size_t unchanged = 0;  // kept from an earlier run
        std::size_t removed = 0;    // files gone since
        std::size_t failed = 0;     // read, but unreadable: their rows hold the code
        bool cancelled = false;
        std::vector<std::string> problems;  // folders that could not be read
    };
    // done and total of the files to read; returning false cancels the files not yet started.
    using ProgressFn = std::function<bool(std::size_t done, std::size_t total)>;
    // Rows per transaction.
    static constexpr std::size_t kBatch = 64;

    // jobs: reading threads, 0 for every core.
    CArchiveIndexer(CArchiveDatabase& db, unsigned jobs) : m_db(db), m_nJobs(jobs) {}

    // roots: folders or record files; one that is neither is named in `missing` and nothing is indexed.
    SCounts Run(const std::vector<std::string>& roots, const ProgressFn& progress = nullptr);
    // The roots Run refuses.
    static std::vector<std::string> Missing(const std::vector<std::string>& roots);

private:
    CArchiveDatabase& m_db;
    unsigned m_nJobs = 0;
};
