/*
 * Runs one long-lived thread that sleeps on a condition variable until a scale, blocks or the stop
 * flag is waiting. StartScale and RequestBlocks fill the shared state under the mutex and wake it;
 * Run takes work out under the same mutex and computes with the lock released. Results return as
 * queued calls to OnScaleDone and OnBlocksDone, which store them and emit the signals on the
 * worker object's thread. The stop flag is also passed into the computations, so that destruction
 * need not wait for a full batch.
 */
#include "shell/RmsWorker.h"

#include "model/AnalogObj.h"
#include "platform/ParallelRunner.h"

#include <QMetaObject>

namespace {
constexpr int kPollMs = 100;
// Blocks computed together on all cores before their results are handed over.
constexpr size_t kBatch = 32;
}  // namespace

CRmsWorker::CRmsWorker(const CComtradeAssay& record, QObject* parent) : QObject(parent), m_record(record)
{
    m_timerPoll.setInterval(kPollMs);
    connect(&m_timerPoll, &QTimer::timeout, this, [this] {
        const int permille = m_nScalePermille.load();
        if (permille != m_nLastPermille) {
            m_nLastPermille = permille;
            emit scaleProgress(permille / 1000.0);
        }
    });
    // Started in the body, after the members are built: m_lock and m_wake are declared after
    // m_thread, and Run uses them at once.
    m_thread = std::thread([this] { Run(); });
}

CRmsWorker::~CRmsWorker()
{
    {
        // Set under the lock so that the change cannot fall between the thread's check of its
        // condition and its going to sleep, which would lose the wake-up and hang the join.
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CRmsWorker::StartScale()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bScaleQueued = true;
        // Set here rather than by the thread, so that IsIdle is false as soon as this returns.
        m_bScaleRunning = true;
    }
    m_nScalePermille = 0;
    m_timerPoll.start();
    m_wake.notify_all();
}

bool CRmsWorker::IsIdle() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_bScaleRunning && m_inFlight.empty();
}

void CRmsWorker::RequestBlocks(const std::vector<CComtradeAssay::RmsRequest>& requests)
{
    bool added = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const Job& job : requests)
            if (m_inFlight.insert({job.channel, job.block}).second) {
                m_queue.push_back(job);
                added = true;
            }
    }
    if (added)
        m_wake.notify_all();
}

void CRmsWorker::Run()
{
    for (;;) {
        std::vector<Job> jobs;
        bool scale = false;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_bStop || m_bScaleQueued || !m_queue.empty(); });
            if (m_bStop)
                return;
            // The scale first: no RMS trace is drawn before it.
            if (m_bScaleQueued) {
                m_bScaleQueued = false;
                scale = true;
            } else {
                // With 70 blocks waiting the rounds take 32, 32 and 6. A scale asked for meanwhile
                // is seen between two rounds.
                while (!m_queue.empty() && jobs.size() < kBatch) {
                    jobs.push_back(m_queue.front());
                    m_queue.pop_front();
                }
            }
        }
        if (scale)
            RunScale();
        else
            RunBlocks(jobs);
    }
}

void CRmsWorker::RunScale()
{
    CRmsScales scales;
    const bool done = scales.Compute(m_record, &m_bStop, [this](double share) {
        m_nScalePermille = static_cast<int>(share * 1000.0);
        return !m_bStop.load();
    });
    if (!done)
        return;
    QMetaObject::invokeMethod(this, [this, scales] { OnScaleDone(scales); }, Qt::QueuedConnection);
}

void CRmsWorker::RunBlocks(const std::vector<Job>& jobs)
{
    // Sized beforehand so that parallel calls write to slots of their own without a lock. Shared,
    // so that the queued call carries a pointer and not a copy of the values.
    auto blocks = std::make_shared<std::vector<CRmsBlockCache::Computed>>(jobs.size());
    std::atomic<bool> failed{false};
    RunParallel(
        jobs.size(),
        [&](size_t i) {
            std::vector<float> values;
            if (!jobs[i].channel->ComputeRmsBlock(jobs[i].block, values, &m_bStop))
                failed = true;
            else
                (*blocks)[i] = CRmsBlockCache::Prepare(std::move(values));
        },
        [this](double) { return !m_bStop.load(); });
    if (m_bStop || failed)
        return;
    QMetaObject::invokeMethod(this, [this, jobs, blocks] { OnBlocksDone(jobs, *blocks); }, Qt::QueuedConnection);
}

void CRmsWorker::OnScaleDone(const CRmsScales& scales)
{
    m_timerPoll.stop();
    // The owner applies the scales in this signal, so it has to come before the running flag is
    // cleared and scaleReady tells the views to draw.
    emit scaleComputed(scales);
    m_bScaleRunning = false;
    m_nLastPermille = 1000;
    emit scaleProgress(1.0);
    emit scaleReady();
}

void CRmsWorker::OnBlocksDone(const std::vector<Job>& jobs, std::vector<CRmsBlockCache::Computed>& blocks)
{
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Stored before it leaves the in-flight set, so the block is never missing from both. The
        // lock is taken per block and not held while storing.
        jobs[i].channel->StoreRmsBlock(jobs[i].block, std::move(blocks[i]));
        std::lock_guard<std::mutex> guard(m_lock);
        m_inFlight.erase({jobs[i].channel, jobs[i].block});
    }
    emit blocksReady();
}
