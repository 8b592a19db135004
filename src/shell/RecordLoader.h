#pragma once

#include "record/LoadError.h"
#include "record/RepairList.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class CComtradeAssay;

// Runs a record's load on a worker thread so that the window keeps working. Nothing else touches the
// record until finished() has been emitted; progress reaches the user-interface thread by polling, so
// a fast reader never floods the event queue.
class CRecordLoader : public QObject {
    Q_OBJECT
public:
    // The load threw: the record is reset and the text says why.
    static constexpr int kLoadFailed = -3;

    explicit CRecordLoader(CComtradeAssay& record, QObject* parent = nullptr);
    // Cancels a running load and waits for the worker.
    ~CRecordLoader() override;
    CRecordLoader(const CRecordLoader&) = delete;
    CRecordLoader& operator=(const CRecordLoader&) = delete;

    // When set before Start, a strict load that fails on the file's contents, or that reads ASCII values
    // written with fractions as whole numbers, is followed, in the same worker, by the tolerant reading into
    // target; TolerantCode and Repairs then tell how it went.
    void SetRepairTarget(CComtradeAssay* target) { m_pRepairTarget = target; }
    void Start(const std::string& cfgPath);
    void Cancel() { m_bCancel = true; }
    bool IsRunning() const { return m_bRunning; }
    // Share of the load done so far, 0 to 1.
    double Progress() const { return m_nPermille.load() / 1000.0; }
    // After finished(): why the strict load failed, and the tolerant reading's code (1 when it did not
    // run) and repairs.
    const CLoadError& StrictError() const { return m_strictError; }
    int TolerantCode() const { return m_nTolerantCode; }
    const CRepairList& Repairs() const { return m_repairs; }

signals:
    void progressChanged(double fraction);
    // The load's code (0, a file-error code, or a negative code of the record or kLoadFailed) and,
    // for kLoadFailed, the reason.
    void finished(int code, const QString& error);

private:
    void OnWorkerDone(int code, const QString& error);
    void Join();
    int RunLoad(const std::string& cfgPath, QString& error);
    void RunRepair(const std::string& cfgPath);
    static int Guarded(CComtradeAssay& record, const std::function<int()>& load, QString& error);
    // A record that loaded is prepared for drawing.
    static int Prepared(CComtradeAssay& record, int code);

    CComtradeAssay& m_record;
    CComtradeAssay* m_pRepairTarget = nullptr;
    CLoadError m_strictError;
    int m_nTolerantCode = 1;
    CRepairList m_repairs;
    std::thread m_thread;
    std::atomic<bool> m_bCancel{false};
    std::atomic<int> m_nPermille{0};
    bool m_bRunning = false;
    int m_nLastPermille = -1;
    QTimer m_timerPoll;
};
