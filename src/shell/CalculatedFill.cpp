/*
 * Fills the missing blocks of the calculated rows while the caller waits and events go on running.
 * Jobs are planned and stored on the calling thread and computed on another, which shares the job
 * list, the cancel flag and the progress with it. The view and the dialog may go during the wait,
 * hence the guarded pointers.
 */
#include "shell/CalculatedFill.h"

#include "record/ComtradeAssay.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "view/CalculatedRows.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

namespace {

constexpr int kProgressAfterMs = 300;
constexpr int kSteps = 1000;

}  // namespace

bool CCalculatedFill::FillBeforePicture(COndalisView& view)
{
    COndalisDoc* document = view.GetDocument();
    if (document == nullptr)
        return false;
    CComtradeAssay& record = document->Record();
    // The rows are read here; the thread below reads only the channels, while events may change rows.
    bool complete = true;
    std::vector<CCalculatedRows::SJob> jobs = CCalculatedRows::PlanMissing(record, document->PowerSystem(), &complete);
    if (!complete)
        return false;
    if (jobs.empty())
        return true;
    std::atomic<bool> cancel{false};
    std::atomic<double> share{0.0};
    auto job = std::async(std::launch::async, [&jobs, &cancel, &share] {
        return CCalculatedRows::Compute(jobs, &cancel, [&share](double done) { share = done; });
    });
    QPointer<COndalisView> target(&view);
    // On the heap: it goes with the view should the view go while it waits.
    QPointer<QProgressDialog> progress = new QProgressDialog(QObject::tr("Computing the calculated rows..."),
                                                             QObject::tr("Cancel"), 0, kSteps, &view);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(kProgressAfterMs);
    progress->setValue(0);
    while (job.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        // Scaled to 999 at most, because QProgressDialog resets itself at its maximum of 1000: a
        // share of 0.5 shows 499.
        if (progress != nullptr)
            progress->setValue(static_cast<int>(share.load() * (kSteps - 1)));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Cancelling does not leave the loop: the thread works on locals of this function, so it
        // has to finish first.
        if (progress == nullptr || progress->wasCanceled())
            cancel = true;
    }
    delete progress.data();
    if (!job.get() || target == nullptr)
        return false;
    CCalculatedRows::Store(record, std::move(jobs));
    document->UpdateAllViews(nullptr);
    return true;
}
