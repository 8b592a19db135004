/*
 * Loads a record on a std::thread and brings the outcome back to the thread that owns the loader.
 * Start resets the shared state, hooks one progress callback into the records and launches the
 * worker, which runs RunLoad and, where the result calls for it, RunRepair. The worker and the
 * owner meet in two atomics, the cancel flag and the permille count, while the result travels as a
 * queued call to OnWorkerDone. That call joins the thread and unhooks the callbacks before it
 * emits finished, so a slot may start the next load.
 */
#include "shell/RecordLoader.h"

#include "record/ComtradeAssay.h"
#include "record/TolerantReading.h"

#include <exception>
#include <new>

namespace {
constexpr int kPollMs = 40;
}

CRecordLoader::CRecordLoader(CComtradeAssay& record, QObject* parent) : QObject(parent), m_record(record)
{
    m_timerPoll.setInterval(kPollMs);
    connect(&m_timerPoll, &QTimer::timeout, this, [this] {
        const int permille = m_nPermille.load();
        if (permille != m_nLastPermille) {
            m_nLastPermille = permille;
            emit progressChanged(permille / 1000.0);
        }
    });
}

CRecordLoader::~CRecordLoader()
{
    // The progress callback returns false from now on, which asks the load to stop; Join then
    // waits until it has.
    m_bCancel = true;
    Join();
    // Still set when OnWorkerDone has not run. The handlers capture this, and the records may
    // outlive the loader.
    if (m_bRunning) {
        m_record.SetProgressHandler(nullptr);
        if (m_pRepairTarget != nullptr)
            m_pRepairTarget->SetProgressHandler(nullptr);
    }
}

void CRecordLoader::Start(const std::string& cfgPath)
{
    if (m_bRunning)
        return;
    Join();
    m_bRunning = true;
    m_bCancel = false;
    m_nPermille = 0;
    // No permille equals -1, so the first poll reports even a 0.
    m_nLastPermille = -1;
    m_nTolerantCode = 1;
    m_repairs.Clear();
    m_strictError.Clear();
    auto progress = [this](double fraction) {
        m_nPermille = static_cast<int>(fraction * 1000.0);
        return !m_bCancel.load();
    };
    m_record.SetProgressHandler(progress);
    if (m_pRepairTarget != nullptr)
        m_pRepairTarget->SetProgressHandler(progress);
    m_thread = std::thread([this, cfgPath] {
        QString error;
        const int code = RunLoad(cfgPath, error);
        // Only a file the strict steps refuse is worth the tolerant reading, or one whose values lost their
        // fractions, which it reads exactly.
        if (m_pRepairTarget != nullptr && (code > 0 || (code == 0 && m_record.HasFractionalValues())))
            RunRepair(cfgPath);
        // Queued to this object's thread; dropped by Qt if the loader is gone by then.
        QMetaObject::invokeMethod(this, [this, code, error] { OnWorkerDone(code, error); }, Qt::QueuedConnection);
    });
    m_timerPoll.start();
}

int CRecordLoader::Guarded(CComtradeAssay& record, const std::function<int()>& load, QString& error)
{
    int code = 0;
    try {
        code = load();
    } catch (const std::bad_alloc&) {
        code = kLoadFailed;
        error = QStringLiteral("Not enough memory to load the record.");
    } catch (const std::exception& e) {
        code = kLoadFailed;
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        code = kLoadFailed;
        error = QStringLiteral("Unknown error while loading the record.");
    }
    if (code == kLoadFailed) {
        // Whatever the load left half-built must not reach a view.
        try {
            record.Reset();
            record.DeleteGroups();
        } catch (...) {
        }
    }
    return code;
}

int CRecordLoader::RunLoad(const std::string& cfgPath, QString& error)
{
    // What drawing reads is built here too, off the user-interface thread, before the view first draws.
    const int code = Guarded(m_record, [&] { return Prepared(m_record, m_record.Load(cfgPath)); }, error);
    if (code > 0) {
        QString ignored;
        // Describing the error may itself throw; the guard keeps that from ending the worker
        // thread, and the load's own code is returned either way.
        Guarded(m_record, [&] {
            m_strictError = CLoadError::Describe(m_record, code);
            return 0;
        }, ignored);
    }
    return code;
}

void CRecordLoader::RunRepair(const std::string& cfgPath)
{
    QString ignored;
    // The second reading counts from 0 again, so the reported progress can fall back. Its failure
    // goes to m_nTolerantCode alone and leaves the strict code as it was.
    m_nPermille = 0;
    m_nTolerantCode = Guarded(*m_pRepairTarget, [&] { return Prepared(*m_pRepairTarget, CTolerantReading(*m_pRepairTarget).Load(cfgPath, m_repairs)); }, ignored);
}

int CRecordLoader::Prepared(CComtradeAssay& record, int code)
{
    if (code == 0)
        record.PrepareDrawing();
    return code;
}

void CRecordLoader::OnWorkerDone(int code, const QString& error)
{
    Join();
    m_timerPoll.stop();
    m_record.SetProgressHandler(nullptr);
    if (m_pRepairTarget != nullptr)
        m_pRepairTarget->SetProgressHandler(nullptr);
    m_bRunning = false;
    // The timer has stopped and may have missed the last step, say at 970 permille, so a
    // successful load reports its full share here, once.
    if (code == 0 && m_nLastPermille != 1000) {
        m_nLastPermille = 1000;
        emit progressChanged(1.0);
    }
    emit finished(code, error);
}

void CRecordLoader::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}
