/*
 * Takes one batch at a time through three steps: Start plans it, Run computes it on the thread,
 * and OnDone, queued back, joins the thread, stores the blocks and signals.
 */
#include "shell/CalculatedWorker.h"

#include "power/CalculatedSeries.h"
#include "record/ComtradeAssay.h"

#include <QMetaObject>

CCalculatedWorker::CCalculatedWorker(CComtradeAssay& record, QObject* parent) : QObject(parent), m_record(record) {}

CCalculatedWorker::~CCalculatedWorker()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CCalculatedWorker::Start(const CPowerSystem& system)
{
    m_system = system;
    if (m_thread.joinable()) {
        // Several calls during one batch lead to a single further one, with the system passed
        // last.
        m_bAgain = true;
        return;
    }
    std::vector<SJob> jobs = CCalculatedRows::PlanMissing(m_record, m_system);
    if (jobs.empty())
        return;
    m_thread = std::thread([this, jobs = std::move(jobs)]() mutable { Run(std::move(jobs)); });
}

void CCalculatedWorker::Run(std::vector<SJob> jobs)
{
    if (!CCalculatedRows::Compute(jobs, &m_bStop) || m_bStop)
        return;
    QMetaObject::invokeMethod(this, [this, jobs = std::move(jobs)]() mutable { OnDone(std::move(jobs)); },
                              Qt::QueuedConnection);
}

void CCalculatedWorker::OnDone(std::vector<SJob> jobs)
{
    // Start takes a joinable thread for a running batch, so the join comes before it.
    if (m_thread.joinable())
        m_thread.join();
    CCalculatedRows::Store(m_record, std::move(jobs));
    if (m_bAgain) {
        m_bAgain = false;
        Start(m_system);
    }
    emit blocksReady();
}
