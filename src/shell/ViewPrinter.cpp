/*
 * Prints the waveform view page by page, either straight to a printer or into a preview. Each
 * command starts from MakePrinter, which applies the page layout that Print Setup last stored in
 * the settings. Pages splits the rows to fit the printable height and then applies the printer's
 * page range; Print draws the result by moving the origin to each page's top and running the
 * view's normal paint. The preview calls the same Print whenever it needs its pages, so both
 * outputs come from one path.
 */
#include "shell/ViewPrinter.h"

#include "platform/UnitMapping.h"
#include "platform/qt/QtDC.h"
#include "shell/CalculatedFill.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "record/ComtradeAssay.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPageRanges>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The stored layout is a list whose order is shared by SavedPageLayout and SavePageLayout; a
// change to one needs the same change in the other.
const QString kLayoutKey = QStringLiteral("Print/PageLayout");
const QString kAllRowsName = QStringLiteral("AllRows");

// QSettings cannot be copied; returning it by value works because the object is built directly in
// the caller.
QSettings Settings()
{
    return QSettings(QStringLiteral("Halvorn Vuduvode Inc"), QStringLiteral("Ondalis"));
}

// The printable area's height in logical units, rounded down so that a page never claims more.
int PageHeight(const QPrinter& printer)
{
    // The paint rectangle leaves out the margins. With 0.1 mm units, 6500 px at 600 dpi are 275.17
    // mm, so the page offers 2751 units; rounding up could admit a row that does not quite fit.
    const int px = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    return CUnitMapping::FloorToLogical(px, printer.logicalDpiY());
}

// The pages the print dialog's range names (numbered from 1); all of them without a range.
std::vector<CPrintPage> InPageRanges(std::vector<CPrintPage> pages, const QPageRanges& ranges)
{
    if (ranges.isEmpty())
        return pages;
    std::vector<CPrintPage> chosen;
    // Ranges count from 1 and the vector from 0: a range of 2-3 keeps the elements 1 and 2. A
    // range beyond the last page leaves the list empty, and Print then returns 0.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (ranges.contains(static_cast<int>(i) + 1))
            chosen.push_back(pages[i]);
    return chosen;
}

}  // namespace

std::optional<QPageLayout> CViewPrinter::SavedPageLayout()
{
    // Width and height in mm, orientation, then the margins in mm.
    const QStringList v = Settings().value(kLayoutKey).toStringList();
    // A missing key reads as an empty list and is turned away here, so the printer keeps its own
    // default layout.
    if (v.size() != 7)
        return std::nullopt;
    // Text that is not a number converts to 0, so a damaged width or height fails the check below.
    const QSizeF size(v[0].toDouble(), v[1].toDouble());
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    // Every stored value other than Landscape is read as Portrait, which keeps an unexpected
    // number out of the enum.
    const auto orientation = v[2].toInt() == QPageLayout::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QMarginsF margins(v[3].toDouble(), v[4].toDouble(), v[5].toDouble(), v[6].toDouble());
    return QPageLayout(QPageSize(size, QPageSize::Millimeter), orientation, margins, QPageLayout::Millimeter);
}

void CViewPrinter::SavePageLayout(const QPageLayout& layout)
{
    // The page size is stored without the rotation: A4 in landscape is saved as 210 and 297 with
    // the orientation beside it, which is the form the QPageLayout constructor takes back.
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    auto n = [](double x) { return QString::number(x, 'g', 10); };
    Settings().setValue(kLayoutKey, QStringList{n(size.width()), n(size.height()), QString::number(layout.orientation()),
                                                n(m.left()), n(m.top()), n(m.right()), n(m.bottom())});
}

std::unique_ptr<QPrinter> CViewPrinter::MakePrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (const std::optional<QPageLayout> layout = SavedPageLayout())
        printer->setPageLayout(*layout);
    return printer;
}

std::vector<CPrintPage> CViewPrinter::Pages(const COndalisView& view, const QPrinter& printer, bool allRows)
{
    const CViewController* controller = view.Controller();
    if (controller == nullptr || view.GetDocument() == nullptr)
        return {};
    const CComtradeAssay& record = view.GetDocument()->Record();
    std::vector<CPrintPage> pages = CPrintLayout::Paginate(CPrintLayout::Rows(record), PageHeight(printer));
    // The cut to page 1 comes before the range is applied, so a range of 2-3 without all rows
    // selects nothing. On an empty list resize would add one default page.
    if (!allRows)
        pages.resize(1);
    return InPageRanges(std::move(pages), printer.pageRanges());
}

int CViewPrinter::Print(COndalisView& view, QPrinter& printer, bool allRows, QWidget* progressParent)
{
    CViewController* controller = view.Controller();
    const std::vector<CPrintPage> pages = Pages(view, printer, allRows);
    // The fill comes last in the condition, so the calculated rows are computed only when there is
    // something to print.
    if (controller == nullptr || pages.empty() || !CCalculatedFill::FillBeforePicture(view))
        return 0;
    std::unique_ptr<QProgressDialog> progress;
    // A single page gets no dialog, and neither does the preview, which passes no parent.
    if (progressParent != nullptr && pages.size() > 1) {
        progress = std::make_unique<QProgressDialog>(QObject::tr("Printing..."), QObject::tr("Cancel"), 0,
                                                     static_cast<int>(pages.size()), progressParent);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    int printed = 0;
    for (const CPrintPage& page : pages) {
        if (progress) {
            progress->setValue(printed);
            // Drawing holds the thread, so a click on Cancel is picked up only here, between two
            // pages.
            QCoreApplication::processEvents();
            if (progress->wasCanceled()) {
                // Aborting discards the print job, including the pages already drawn, hence the
                // return value 0.
                printer.abort();
                return 0;
            }
        }
        // Beginning the painter already opened the first page; a new one is needed only before the
        // later pages. If that fails, the loop ends and the count covers the pages drawn so far.
        if (printed > 0 && !printer.newPage())
            break;
        const int dpiY = painter.device()->logicalDpiY();
        // Saving and restoring keeps this page's clip and coordinate changes from reaching the
        // next page.
        painter.save();
        if (allRows) {
            // Only this page's rows: the next row starts the next page instead of being cut here.
            const int height = CUnitMapping::ToDevice(page.top - page.bottom, dpiY);
            // Logical y falls towards the bottom of the document, so top minus bottom is positive:
            // -2000 and -4500 give 2500 units, or 250 mm.
            painter.setClipRect(QRect(0, 0, painter.device()->width(), height));
        }
        {
            CQtDC dc(painter, true);
            // No scroll origin: page 1 starts at the document's top; a later page at its first row.
            dc.SetViewportOrg(0, CUnitMapping::ToDevice(page.top, dpiY));
            // A printer cannot wait for the background's RMS blocks.
            controller->PrepareToPaint(dc);
            controller->Paint(dc);
            controller->MarkDrawnRmsBlocks();
        }
        painter.restore();
        ++printed;
    }
    // Reaching the maximum closes the dialog, also when the loop ended early.
    if (progress)
        progress->setValue(static_cast<int>(pages.size()));
    return painter.end() ? printed : 0;
}

// The dialog keeps a pointer to the printer, so the caller must keep the printer alive longer than
// the dialog.
std::unique_ptr<QPrintPreviewDialog> CViewPrinter::MakePreview(COndalisView& view, QPrinter& printer)
{
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, &view);
    auto* allRows = new QCheckBox(QObject::tr("All rows"), dialog.get());
    allRows->setObjectName(kAllRowsName);
    if (auto* bar = dialog->findChild<QToolBar*>())
        bar->addWidget(allRows);
    QPrintPreviewDialog* d = dialog.get();
    // Updating the preview makes it request its pages again, and that handler reads the check box
    // afresh.
    QObject::connect(allRows, &QCheckBox::toggled, d, [d] {
        if (auto* preview = d->findChild<QPrintPreviewWidget*>())
            preview->updatePreview();
    });
    // The pointer turns null when the view is destroyed, and a request arriving after that draws
    // nothing.
    QPointer<COndalisView> target(&view);
    QObject::connect(d, &QPrintPreviewDialog::paintRequested, d, [target, allRows](QPrinter* p) {
        if (target)
            Print(*target, *p, allRows->isChecked());
    });
    return dialog;
}

void CViewPrinter::PrintSetup(QWidget* parent)
{
    std::unique_ptr<QPrinter> printer = MakePrinter();
    QPageSetupDialog dialog(printer.get(), parent);
    if (dialog.exec() == QDialog::Accepted)
        SavePageLayout(printer->pageLayout());
}

void CViewPrinter::PrintPreview(COndalisView& view)
{
    // Before the preview draws: its pages would wait for the values inside its own paint.
    if (!CCalculatedFill::FillBeforePicture(view))
        return;
    // The printer is declared before the dialog so that it is destroyed after it.
    std::unique_ptr<QPrinter> printer = MakePrinter();
    std::unique_ptr<QPrintPreviewDialog> dialog = MakePreview(view, *printer);
    dialog->exec();
}

void CViewPrinter::PrintWithDialog(COndalisView& view)
{
    std::unique_ptr<QPrinter> printer = MakePrinter();
    QPrintDialog dialog(printer.get(), &view);
    // The extra choice on a tab of its own: by default page 1 only.
    auto* tab = new QWidget;
    tab->setWindowTitle(QObject::tr("Rows"));
    auto* allRows = new QCheckBox(QObject::tr("All rows"), tab);
    allRows->setObjectName(kAllRowsName);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(allRows);
    layout->addStretch();
    // The print dialog takes ownership of the tab, which is why the tab was created without a
    // parent; its window title becomes the tab's label.
    dialog.setOptionTabs({tab});
    // The range counts the pages of all rows; without them only page 1 is there to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The count is taken before a page range has been chosen and is at least 1 to keep the limits
    // valid. Print paginates again afterwards, so paper or margins changed in the dialog still
    // count.
    dialog.setMinMax(1, std::max(1, static_cast<int>(Pages(view, *printer, true).size())));
    if (dialog.exec() == QDialog::Accepted)
        Print(view, *printer, allRows->isChecked(), &view);
}
