#include "shell/CalculatedWorker.h"

#include "model/CalculatedObj.h"
#include "platform/ParallelRunner.h"
#include "power/CalculatedSeries.h"
#include "record/ComtradeAssay.h"
#include "view/CalculatedRows.h"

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
        m_bAgain = true;
        return;
    }
    std::vector<SJob> jobs;
    std::shared_ptr<const CCalculatedSeries> series;
    for (const CCalculatedRows::SJob& missing : CCalculatedRows::MissingBlocks(m_record)) {
        if (series == nullptr || series->Quantity().Name() != missing.row->GetName()) {
            const std::optional<CCalculatedQuantity> quantity = CCalculatedQuantity::Parse(missing.row->GetName(), m_system);
            if (!quantity)
                continue;
            series = std::make_shared<CCalculatedSeries>(m_record, m_system, *quantity);
        }
        jobs.push_back({missing.row->GetName(), missing.block, series, {}, {}});
    }
    if (jobs.empty())
        return;
    m_thread = std::thread([this, jobs = std::move(jobs)]() mutable { Run(std::move(jobs)); });
}

void CCalculatedWorker::Run(std::vector<SJob> jobs)
{
    RunParallel(
        jobs.size(), [&](size_t i) { jobs[i].series->ComputeBlock(jobs[i].block, jobs[i].values, &m_bStop, &jobs[i].weights); },
        [this](double) { return !m_bStop.load(); });
    if (m_bStop)
        return;
    QMetaObject::invokeMethod(this, [this, jobs = std::move(jobs)]() mutable { OnDone(std::move(jobs)); },
                              Qt::QueuedConnection);
}

void CCalculatedWorker::OnDone(std::vector<SJob> jobs)
{
    if (m_thread.joinable())
        m_thread.join();
    for (SJob& job : jobs)
        if (CCalculatedObj* row = CCalculatedRows::Find(m_record, job.row); row != nullptr && !row->HasBlock(job.block))
            row->StoreBlock(job.block, std::move(job.values), job.weights);
    if (m_bAgain) {
        m_bAgain = false;
        Start(m_system);
    }
    emit blocksReady();
}
