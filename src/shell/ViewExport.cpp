/*
 * Writes what a record window shows to a picture or CSV file, and copies its cursor values to the
 * clipboard. An export command gets a choice from a replaceable dialog function, stops on an empty
 * path, lets MayWrite turn down files of open records and ask before replacing others, then calls
 * a writer that hands failures back as text. The picture formats share PaintView, which takes its
 * scale from the painter it is given. The writers do not rely on MayWrite having run: WritePicture
 * checks for open record files itself, and WriteSamples passes them on to CSampleExport.
 */
#include "shell/ViewExport.h"

#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/qt/QtDC.h"
#include "record/ComtradeAssay.h"
#include "render/RecordRenderer.h"
#include "shell/CalculatedFill.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "view/CursorCopy.h"
#include "view/SampleExport.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// An export that finishes sooner than this shows no progress dialog.
constexpr int kProgressAfterMs = 300;

// The resolution that the window's pixel sizes and scroll positions are measured in. It is used as
// a divisor in Scale, so a reported value of zero or less is replaced by the renderer's constant.
int ScreenDpi(const COndalisView& view)
{
    const int dpi = view.viewport()->logicalDpiX();
    return dpi > 0 ? dpi : CRecordRenderer::kScreenDpi;
}

// Converts a length in screen pixels to pixels of a target with another resolution, rounded to the
// nearest: 800 px on a 96 dpi screen become 800 * 300 / 96 = 2500 px at 300 dpi. Multiplying as
// double keeps large sizes from overflowing int before the division.
int Scale(int px, int dpi, int screenDpi)
{
    return static_cast<int>(std::lround(static_cast<double>(px) * dpi / screenDpi));
}

// Draws as the view's repaint does, with the document origin moved by the scroll bars at the target's resolution.
void PaintView(COndalisView& view, QPainter& painter, bool printing)
{
    CQtDC dc(painter, printing);
    const int screen = ScreenDpi(view);
    // The scroll bars count screen pixels while the origin is in pixels of the target, hence the
    // scaling. With the view scrolled right by 96 px at 96 dpi, a 300 dpi target gets an origin of
    // -300, so the same part of the document lands at its left edge.
    dc.SetViewportOrg(-Scale(view.horizontalScrollBar()->value(), dc.GetLogicalDpiX(), screen),
                      -Scale(view.verticalScrollBar()->value(), dc.GetLogicalDpiY(), screen));
    // A file cannot wait for the background's RMS blocks.
    view.Controller()->PrepareToPaint(dc);
    view.Controller()->Paint(dc);
    view.Controller()->MarkDrawnRmsBlocks();
}

// Asks for the file and, for a PNG only, the resolution. PDF and SVG keep dpi 0, as their writers
// are not given a dpi from the choice. Cancelling either dialog returns an empty path, which ends
// the command.
CViewExport::PictureChoice AskPicture(QWidget* parent, int screenDpi)
{
    const QString png = QObject::tr("PNG image (*.png)");
    const QString pdf = QObject::tr("PDF document (*.pdf)");
    const QString svg = QObject::tr("SVG drawing (*.svg)");
    QFileDialog dialog(parent, QObject::tr("Export Picture"), QString(), png + ";;" + pdf + ";;" + svg);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Asked after the target is known not to be a file of an open record.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // The suffix is added to a name typed without one, and WritePicture picks the format from the
    // path's ending alone. Without this update, choosing the PDF filter and typing "fault" would
    // give fault.png.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(filter == pdf ? QStringLiteral("pdf") : filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    CViewExport::PictureChoice choice{dialog.selectedFiles().front(), 0};
    // The ending decides here, not the filter, so a typed ".png" asks for a resolution even under
    // the PDF filter.
    if (choice.path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        bool ok = false;
        choice.dpi = QInputDialog::getInt(parent, QObject::tr("Export Picture"), QObject::tr("Resolution (dpi):"), screenDpi,
                                          24, 2400, 1, &ok);
        // Cancelling the resolution drops the chosen path too; returning the choice as it is would
        // start the export.
        if (!ok)
            return {};
    }
    return choice;
}

// Asks for the range first and the file second; cancelling either returns an empty path. The range
// dialog stays alive until the function returns, so its radio button can still be read after the
// file dialog has closed.
CViewExport::SamplesChoice AskSamples(QWidget* parent)
{
    QDialog range(parent);
    range.setWindowTitle(QObject::tr("Export Samples"));
    auto* layout = new QVBoxLayout(&range);
    auto* between = new QRadioButton(QObject::tr("Samples between cursor 1 and cursor 2"), &range);
    auto* whole = new QRadioButton(QObject::tr("The whole record"), &range);
    between->setChecked(true);
    layout->addWidget(between);
    layout->addWidget(whole);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &range);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &range, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &range, &QDialog::reject);
    layout->addWidget(buttons);
    if (range.exec() != QDialog::Accepted)
        return {};
    QFileDialog dialog(parent, QObject::tr("Export Samples"), QString(), QObject::tr("CSV file (*.csv)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().front(), whole->isChecked()};
}

// Both filters show the same *.cfg files, so the ending cannot tell ASCII from binary. The
// selected filter's text carries that choice, and binary preselects the matching one.
CViewExport::RangeChoice AskRange(QWidget* parent, bool binary)
{
    const QString ascii = QStringLiteral("COMTRADE ASCII (*.cfg)");
    const QString binaryFilter = QStringLiteral("COMTRADE BINARY (*.cfg)");
    QFileDialog dialog(parent, QStringLiteral("Save Range As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({ascii, binaryFilter});
    dialog.selectNameFilter(binary ? binaryFilter : ascii);
    dialog.setDefaultSuffix(QStringLiteral("cfg"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().front(), dialog.selectedNameFilter() == binaryFilter};
}

// File paths cross into std::string in the encoding the file system uses. Text meant for messages
// uses toStdString instead, which is UTF-8 and is read back by fromStdString.
std::string LocalPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// "cannot write PATH: why" when path is a file of a record open in the viewer, else "".
std::string TargetRefusal(const COndalisView& view, const QString& path)
{
    // Without a document there are no open record files to compare with, so nothing is refused.
    if (view.GetDocument() == nullptr)
        return "";
    const std::string why = view.GetDocument()->OpenRecordFiles().Refusal(LocalPath(path));
    return why.empty() ? why : "cannot write " + path.toStdString() + ": " + why;
}

// The cursors' sample numbers, from the first channel that has them.
bool CursorSamples(const CComtradeAssay& record, int& first, int& second)
{
    // Analog channels come first; a digital one is used only when there are no analog ones. With
    // neither, the function returns false and leaves first and second untouched.
    const CObj* object = nullptr;
    if (!record.AnalogChannels().empty())
        object = record.AnalogChannels().front();
    else if (!record.DigitalChannels().empty())
        object = record.DigitalChannels().front();
    if (object == nullptr)
        return false;
    // The user may place the cursors in either order: cursor 1 at sample 900 and cursor 2 at 300
    // still give 300 to 900.
    first = std::min(object->GetCursorSample(1), object->GetCursorSample(2));
    second = std::max(object->GetCursorSample(1), object->GetCursorSample(2));
    return true;
}

}  // namespace

// The real dialogs are the defaults. The export commands treat an empty function like a cancelled
// dialog.
std::function<CViewExport::PictureChoice(QWidget*, int)> CViewExport::s_fnAskPicture = AskPicture;
std::function<CViewExport::SamplesChoice(QWidget*)> CViewExport::s_fnAskSamples = AskSamples;
std::function<CViewExport::RangeChoice(QWidget*, bool)> CViewExport::s_fnAskRange = AskRange;

bool CViewExport::MayWrite(QWidget* parent, const QString& title, const std::string& refusal,
                           const QStringList& targets)
{
    // A refusal comes before the overwrite question, so the user is never asked to confirm a
    // replacement that will not take place.
    if (!refusal.empty()) {
        QMessageBox::warning(parent, title,
                             QObject::tr("Not written: %1.\nA record that is open is never replaced.")
                                 .arg(QString::fromStdString(refusal)));
        return false;
    }
    QStringList existing;
    for (const QString& target : targets)
        if (QFileInfo(target).isFile())  // a folder in the way is the write's own failure
            existing.append(QDir::toNativeSeparators(target));
    if (existing.isEmpty())
        return true;
    const QString text =
        existing.size() == 1
            ? QObject::tr("%1 already exists.\nDo you want to replace it?").arg(existing.front())
            : QObject::tr("%1 already exist.\nDo you want to replace them?").arg(existing.join(QStringLiteral(", ")));
    // No is the default button, so pressing Enter by habit keeps the existing files.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

// Runs all its checks before it touches the target, then draws in the format given by the path's
// ending; an ending other than .pdf or .svg gives a PNG. It shows no message itself: each false
// return comes with a text in error.
bool CViewExport::WritePicture(COndalisView& view, const QString& path, int dpi, QString& error)
{
    if (view.Controller() == nullptr || !view.IsInitialUpdateDone()) {
        error = QObject::tr("There is no record to draw.");
        return false;
    }
    // Callers can get here without MayWrite, so the open record's files are checked again at the
    // point of writing.
    if (const std::string why = view.GetDocument() ? view.GetDocument()->OpenRecordFiles().Refusal(LocalPath(path))
                                                   : std::string();
        !why.empty()) {
        error = QObject::tr("Not written: cannot write %1: %2.").arg(path, QString::fromStdString(why));
        return false;
    }
    // The calculated rows must have their values before anything is drawn, as a file gets no later
    // repaint that could fill them in.
    if (!CCalculatedFill::FillBeforePicture(view)) {
        error = QObject::tr("Not written: the calculated rows were not computed.");
        return false;
    }
    // Each writer goes through a file beside the target renamed over it, so a failed write leaves the old file.
    const QSize client = view.viewport()->size();
    const int screen = ScreenDpi(view);
    bool written = false;
    std::string why;
    // Painting runs inside the writers' callbacks, so one handler covers an exception from drawing
    // in all three formats and turns it into the error text.
    try {
        if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
            written = CRecordRenderer::PaintPdf(
                path, client.width(), client.height(), screen, [&](QPainter& p) { PaintView(view, p, true); }, &why);
        } else if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
            written = CRecordRenderer::PaintSvg(
                path, client.width(), client.height(), screen, [&](QPainter& p) { PaintView(view, p, true); }, &why);
        } else {
            // The image covers the window's physical area at the chosen resolution: a 960 x 480 px
            // window at 96 dpi becomes 3000 x 1500 px at 300 dpi.
            const int d = dpi > 0 ? dpi : screen;
            QImage image(Scale(client.width(), d, screen), Scale(client.height(), d, screen), QImage::Format_RGB32);
            // An inch is 0.0254 m, so 300 dpi is 11811 dots per metre. This must be set before the
            // painter opens on the image, because Qt derives the image's logical dpi from it and
            // PaintView scales by the dpi of its target.
            const int dotsPerMeter = static_cast<int>(std::lround(d / 0.0254));
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            // What the view shows where no row is drawn.
            image.fill(QColor(255, 255, 255));
            QPainter painter(&image);
            PaintView(view, painter, false);
            // Painting has to be finished before the image is saved; the painter would otherwise
            // stay active on it until the end of the block.
            painter.end();
            written = CRecordRenderer::SavePng(image, path, &why);
        }
    } catch (const std::exception& e) {
        error = QObject::tr("The picture could not be drawn: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    if (!written)
        error = QObject::tr("Cannot write %1: %2.").arg(path, QString::fromStdString(why));
    return written;
}

// Returns true only for the result Written; the other outcomes leave a text in error, which
// ExportSamples shows.
bool CViewExport::WriteSamples(COndalisView& view, const QString& path, bool wholeRecord, QString& error)
{
    COndalisDoc* document = view.GetDocument();
    if (document == nullptr || view.Controller() == nullptr) {
        error = QObject::tr("There is no record to export.");
        return false;
    }
    const CComtradeAssay& record = document->Record();
    CSampleExport::Options options;
    options.primary = view.Settings().IsPrimary();
    int first = 0;
    int second = 0;
    // For the whole record, or a record without channels, the sample range in options keeps its
    // defaults.
    if (!wholeRecord && CursorSamples(record, first, second)) {
        options.fromSample = first;
        options.toSample = second;
    }
    QProgressDialog progress(QObject::tr("Exporting samples..."), QObject::tr("Cancel"), 0, 1000, &view);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    // With automatic reset the dialog would reset itself on reaching 1000, while Write may still
    // be working; it is reset by hand once Write has returned.
    progress.setAutoReset(false);
    // Setting the minimum starts the clock for the delay before the dialog appears.
    progress.setValue(0);
    std::string message;
    const CSampleExport::EResult result = CSampleExport::Write(
        record, LocalPath(QFileInfo(path).absoluteFilePath()), options, message,
        [&](double done) {
            // done is a fraction from 0 to 1, so 0.25 moves the bar to 250 of 1000. Events must be
            // processed here, as Write holds the thread and a click on Cancel would otherwise not
            // be noticed; returning false then tells Write to stop.
            progress.setValue(static_cast<int>(done * 1000));
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        },
        document->OpenRecordFiles());
    progress.reset();
    if (result == CSampleExport::EResult::Cancelled)
        error = QObject::tr("The export was cancelled; %1 was left as it was.").arg(path);
    else if (result == CSampleExport::EResult::Failed)
        error = QString::fromStdString(message) + QObject::tr("; any existing file was left as it was.");
    else if (result == CSampleExport::EResult::Refused)
        error = QObject::tr("Not written: %1.").arg(QString::fromStdString(message));
    return result == CSampleExport::EResult::Written;
}

void CViewExport::ExportPicture(COndalisView& view)
{
    const PictureChoice choice = s_fnAskPicture ? s_fnAskPicture(&view, ScreenDpi(view)) : PictureChoice{};
    if (choice.path.isEmpty())
        return;
    const QString title = QObject::tr("Export Picture");
    // The question comes before the drawing, so a declined replacement costs no rendering time.
    if (!MayWrite(&view, title, TargetRefusal(view, choice.path), {choice.path}))
        return;
    QString error;
    if (!WritePicture(view, choice.path, choice.dpi, error))
        QMessageBox::warning(&view, QObject::tr("Export Picture"), error);
}

void CViewExport::ExportSamples(COndalisView& view)
{
    const SamplesChoice choice = s_fnAskSamples ? s_fnAskSamples(&view) : SamplesChoice{};
    if (choice.path.isEmpty())
        return;
    if (!MayWrite(&view, QObject::tr("Export Samples"), TargetRefusal(view, choice.path), {choice.path}))
        return;
    QString error;
    if (!WriteSamples(view, choice.path, choice.wholeRecord, error))
        QMessageBox::warning(&view, QObject::tr("Export Samples"), error);
}

void CViewExport::CopyCursorTable(COndalisView& view)
{
    // Nothing is copied without a record, and the clipboard keeps its former content.
    if (view.GetDocument() == nullptr || view.Controller() == nullptr)
        return;
    // The table evaluates both cursors here, over what a background analysis would write.
    const bool stopped[2] = {view.GetDocument()->StopCursorAnalysis(1), view.GetDocument()->StopCursorAnalysis(2)};
    const std::string table = CCursorCopy::Text(view.GetDocument()->Record());
    QApplication::clipboard()->setText(QString::fromStdString(table));
    // The signal is sent only for a cursor whose stop call returned true, and only after the table
    // has been built, so that receivers find the values evaluated here instead of waiting for the
    // analysis that was stopped.
    for (const int cursor : {1, 2})
        if (stopped[cursor - 1])
            emit view.GetDocument()->cursorValuesReady(cursor);
}
