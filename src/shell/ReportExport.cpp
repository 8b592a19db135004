/*
 * Makes the fault report in a fixed run of steps, each of which can end it: comment, second
 * reading of the record, preview, path, permission to write, writing. The three dialogs go through
 * static function objects that start out as the local functions here. The report is built on the
 * graph from ReadAgain, drives the preview through its paint signal, and the same report object is
 * then written to the chosen path. Failures of the reading and of the writing are shown in a
 * message box, while a cancelled dialog ends the command silently.
 */
#include "shell/ReportExport.h"

#include "report/FaultReport.h"
#include "shell/OndalisDoc.h"
#include "shell/ViewExport.h"
#include "view/GraphObj.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

const QString kTitle = QStringLiteral("Fault Report");

bool AskComment(QWidget* parent, QString& comment)
{
    bool ok = false;
    comment = QInputDialog::getMultiLineText(parent, kTitle, QStringLiteral("Comment for the report:"), QString(), &ok);
    return ok;
}

// The preview's print button saves instead: every file of the report is written through a temporary file.
bool Preview(QPrintPreviewDialog& preview)
{
    // The dialog offers no direct access to its print button, so it is found by its text, with the
    // mnemonic's ampersand taken out.
    for (QAction* action : preview.findChildren<QAction*>())
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Print")) {
            // Drops the dialog's own printing; without this a press would print as well as accept.
            // Accepting the dialog is what makes Preview return true.
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            action->setText(QStringLiteral("Save..."));
            action->setToolTip(QStringLiteral("Save the report as a PDF or HTML file"));
            QObject::connect(action, &QAction::triggered, &preview, &QDialog::accept);
        }
    return preview.exec() == QDialog::Accepted;
}

QString AskPath(QWidget* parent)
{
    QString path = QFileDialog::getSaveFileName(parent, kTitle, QString(),
                                                QStringLiteral("PDF (*.pdf);;HTML page with its pictures (*.html)"));
    // The ending decides the format later, so a path that neither test accepts gets .pdf appended
    // rather than swapped in: notes.txt becomes notes.txt.pdf. An empty path stays empty, since it
    // means cancelled.
    if (!path.isEmpty() && !CFaultReport::IsPdfPath(path.toStdString()) &&
        !CFaultReport::IsHtmlPath(path.toStdString()))
        path += QStringLiteral(".pdf");
    return path;
}

}  // namespace

std::function<bool(QWidget*, QString&)> CReportExport::s_fnAskComment = AskComment;
std::function<bool(QPrintPreviewDialog&)> CReportExport::s_fnPreview = Preview;
std::function<QString(QWidget*)> CReportExport::s_fnAskPath = AskPath;

std::unique_ptr<CGraphObj> CReportExport::ReadAgain(const COndalisDoc& document, QString& error)
{
    auto graph = std::make_unique<CGraphObj>();
    CComtradeAssay& record = graph->m_record;
    const CComtradeAssay& shown = document.m_pGraph->m_record;
    // Has to come before the load, which is when the record's texts are read.
    record.SetEncodingChoice(shown.EncodingChoice());
    const std::string path = QFile::encodeName(document.m_strPath).toStdString();
    CRepairList repairs;
    // A repaired document was read tolerantly, and the strict load may refuse the same file. The
    // repairs found this time are not used.
    const int code = document.IsRepaired() ? record.LoadTolerant(path, repairs) : record.Load(path);
    if (code != 0) {
        error = QStringLiteral("The record could not be read again (code %1).").arg(code);
        return nullptr;
    }
    return graph;
}

void CReportExport::FaultReport(QWidget* parent, COndalisDoc& document)
{
    QString comment;
    if (!s_fnAskComment || !s_fnAskComment(parent, comment))
        return;
    QString error;
    std::unique_ptr<CGraphObj> graph = ReadAgain(document, error);
    if (!graph) {
        QMessageBox::warning(parent, kTitle, error);
        return;
    }
    // Declared before the preview, whose paint handler holds it by reference, so it is destroyed
    // after the dialog.
    const CFaultReport report(*graph, document.PowerSystem(), comment.toStdString());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(CFaultReport::kMarginMm, CFaultReport::kMarginMm, CFaultReport::kMarginMm, CFaultReport::kMarginMm),
        QPageLayout::Millimeter));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(kTitle);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&report](QPrinter* target) { report.Print(*target); });
    if (!s_fnPreview || !s_fnPreview(preview))
        return;
    const QString path = s_fnAskPath ? s_fnAskPath(parent) : QString();
    if (path.isEmpty())
        return;
    const std::string target = QFile::encodeName(path).toStdString();
    // An HTML report is several files, the page and its pictures, and the permission below has to
    // cover them all, not just the path that was picked.
    QStringList targets{path};
    if (CFaultReport::IsHtmlPath(target))
        for (const std::string& picture : CFaultReport::PictureFiles(target))
            targets << QFile::decodeName(picture.c_str());
    const CWriteGuard guard = document.OpenRecordFiles();
    // Keeps the first refusal met; the targets after it are no longer asked about. An empty text
    // means that the guard refused none.
    std::string refusal;
    for (const QString& t : targets)
        if (refusal.empty())
            refusal = guard.Refusal(QFile::encodeName(t).toStdString());
    if (!CViewExport::MayWrite(parent, kTitle, refusal, targets))
        return;
    std::string why;
    if (!report.Write(target, guard, why))
        QMessageBox::warning(parent, kTitle, QString::fromStdString(why));
}
