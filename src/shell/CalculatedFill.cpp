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
#include <optional>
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
    if (CCalculatedRows::MissingBlocks(record).empty())
        return true;
    const CPowerSystem system = document->PowerSystem();
    std::atomic<bool> cancel{false};
    std::atomic<double> share{0.0};
    auto job = std::async(std::launch::async, [&record, &system, &cancel, &share] {
        return CCalculatedRows::ComputeMissing(record, system, &cancel, [&share](double done) { share = done; });
    });
    QPointer<COndalisView> target(&view);
    // On the heap: it goes with the view should the view go while it waits.
    QPointer<QProgressDialog> progress = new QProgressDialog(QObject::tr("Computing the calculated rows..."),
                                                             QObject::tr("Cancel"), 0, kSteps, &view);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(kProgressAfterMs);
    progress->setValue(0);
    while (job.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (progress != nullptr)
            progress->setValue(static_cast<int>(share.load() * (kSteps - 1)));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (progress == nullptr || progress->wasCanceled())
            cancel = true;
    }
    delete progress.data();
    std::optional<std::vector<CCalculatedRows::SBlock>> blocks = job.get();
    if (!blocks || target == nullptr)
        return false;
    CCalculatedRows::Store(record, std::move(*blocks));
    document->UpdateAllViews(nullptr);
    return true;
}
