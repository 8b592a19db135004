#pragma once

#include "model/CursorValue.h"
#include "record/ComtradeAssay.h"

#include <QObject>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Runs the long analysis of a cursor's values off the user-interface thread: the channels are marked
// pending, a thread computes every value (over the cores), and the values are stored on the
// user-interface thread once it is joined. A newer start for the same cursor supersedes the older job.
class CCursorWorker : public QObject {
    Q_OBJECT
public:
    explicit CCursorWorker(CComtradeAssay& record, QObject* parent = nullptr);
    // Cancels what runs and waits for the threads.
    ~CCursorWorker() override;
    CCursorWorker(const CCursorWorker&) = delete;
    CCursorWorker& operator=(const CCursorWorker&) = delete;

    void Start(int cursor);
    // Cancels and joins the cursor's job, its values left pending; false when none ran.
    bool Stop(int cursor);
    bool IsRunning(int cursor) const;

signals:
    void valuesReady(int cursor);

private:
    struct Job {
        std::thread thread;
        std::atomic<bool> cancel{false};
        std::vector<CCursorValue> values;  // written by the thread, read after the join
        int generation = 0;
    };
    void Finish(int cursor, int generation);
    static int Slot(int cursor) { return cursor == 1 ? 0 : 1; }

    CComtradeAssay& m_record;
    std::array<std::unique_ptr<Job>, 2> m_jobs;
    int m_nGeneration = 0;
};
