#pragma once

#include "model/RmsBlockCache.h"
#include "record/ComtradeAssay.h"
#include "record/RmsScales.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

// Computes a loaded record's RMS work off the user-interface thread: first the largest window RMS of
// every channel (the RMS scales), then the window RMS blocks that drawings missed. It only reads the
// record; results are handed over on the user-interface thread (the scales to the record's owner, which
// applies them), so a paint never sees half a block.
class CRmsWorker : public QObject {
    Q_OBJECT
public:
    explicit CRmsWorker(const CComtradeAssay& record, QObject* parent = nullptr);
    // Cancels what runs and waits for the thread.
    ~CRmsWorker() override;
    CRmsWorker(const CRmsWorker&) = delete;
    CRmsWorker& operator=(const CRmsWorker&) = delete;

    void StartScale();
    // Queues the blocks of the requests not already queued.
    void RequestBlocks(const std::vector<CComtradeAssay::RmsRequest>& requests);
    bool IsComputingScale() const { return m_bScaleRunning; }
    // Nothing computing and nothing queued.
    bool IsIdle() const;
    // Share of the scale work done, 0 to 1.
    double ScaleProgress() const { return m_nScalePermille.load() / 1000.0; }

signals:
    void scaleProgress(double fraction);
    // The scales, for the record's owner to apply before scaleReady.
    void scaleComputed(const CRmsScales& scales);
    void scaleReady();
    void blocksReady();

private:
    using Job = CComtradeAssay::RmsRequest;
    void Run();
    void RunScale();
    void RunBlocks(const std::vector<Job>& jobs);
    void OnScaleDone(const CRmsScales& scales);
    void OnBlocksDone(const std::vector<Job>& jobs, std::vector<CRmsBlockCache::Computed>& blocks);

    const CComtradeAssay& m_record;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bScaleQueued = false;
    std::deque<Job> m_queue;
    // Blocks queued or being computed, touched on the user-interface thread only.
    std::set<std::pair<CAnalogObj*, int>> m_inFlight;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bScaleRunning{false};
    std::atomic<int> m_nScalePermille{0};
    int m_nLastPermille = -1;
    QTimer m_timerPoll;
};
