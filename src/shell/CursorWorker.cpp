/*
 * Computes a cursor's values on a thread of its own and stores them on the thread this object
 * lives in. Start ends the cursor's older job, marks the values pending and launches the new one;
 * a thread that was not cancelled queues a call to Finish, which joins it, applies the values and
 * emits valuesReady. The thread touches its own Job but not the slots, so these need no lock.
 */
#include "shell/CursorWorker.h"

#include "record/CursorAnalysis.h"

#include <QMetaObject>

CCursorWorker::CCursorWorker(CComtradeAssay& record, QObject* parent) : QObject(parent), m_record(record)
{}

CCursorWorker::~CCursorWorker()
{
    Stop(1);
    Stop(2);
}

void CCursorWorker::Start(int cursor)
{
    Stop(cursor);
    CCursorAnalysis::MarkPending(m_record, cursor);
    auto job = std::make_unique<Job>();
    // Tells a queued Finish whether its job still holds the slot: if job 4 has queued its call and
    // job 5 then starts, the call finds 5 and returns.
    job->generation = ++m_nGeneration;
    Job* running = job.get();
    const int generation = job->generation;
    job->thread = std::thread([this, running, cursor, generation] {
        running->values = CCursorAnalysis::Compute(m_record, cursor, &running->cancel);
        if (!running->cancel)
            QMetaObject::invokeMethod(
                this, [this, cursor, generation] { Finish(cursor, generation); }, Qt::QueuedConnection);
    });
    m_jobs[static_cast<size_t>(Slot(cursor))] = std::move(job);
}

bool CCursorWorker::Stop(int cursor)
{
    std::unique_ptr<Job>& job = m_jobs[static_cast<size_t>(Slot(cursor))];
    if (!job)
        return false;
    job->cancel = true;
    job->thread.join();
    job.reset();
    return true;
}

bool CCursorWorker::IsRunning(int cursor) const
{
    return m_jobs[static_cast<size_t>(Slot(cursor))] != nullptr;
}

void CCursorWorker::Finish(int cursor, int generation)
{
    std::unique_ptr<Job>& job = m_jobs[static_cast<size_t>(Slot(cursor))];
    // A superseded job's call arrives after its successor started.
    if (!job || job->generation != generation)
        return;
    job->thread.join();
    std::vector<CCursorValue> values = std::move(job->values);
    job.reset();
    CCursorAnalysis::Apply(m_record, cursor, std::move(values));
    emit valuesReady(cursor);
}
