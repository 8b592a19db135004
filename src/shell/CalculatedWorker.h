#pragma once

#include "power/PowerSystem.h"
#include "view/CalculatedRows.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CComtradeAssay;

// Computes the blocks of a record's calculated rows off the user-interface thread, on all cores. It only
// reads the record; the blocks are stored on the user-interface thread, into the rows still there by
// their names, so that a paint never sees half a block and a row removed meanwhile is simply skipped.
class CCalculatedWorker : public QObject {
    Q_OBJECT
public:
    explicit CCalculatedWorker(CComtradeAssay& record, QObject* parent = nullptr);
    // Cancels what runs and waits for it.
    ~CCalculatedWorker() override;
    CCalculatedWorker(const CCalculatedWorker&) = delete;
    CCalculatedWorker& operator=(const CCalculatedWorker&) = delete;

    // The missing blocks of every calculated row, with the phase sets as they are now; a call while a
    // batch runs starts another after it.
    void Start(const CPowerSystem& system);
    bool IsIdle() const { return !m_thread.joinable(); }

signals:
    void blocksReady();

private:
    using SJob = CCalculatedRows::SJob;
    void Run(std::vector<SJob> jobs);
    void OnDone(std::vector<SJob> jobs);

    CComtradeAssay& m_record;
    std::thread m_thread;
    std::atomic<bool> m_bStop {false};
    bool m_bAgain = false;
    CPowerSystem m_system;
};
