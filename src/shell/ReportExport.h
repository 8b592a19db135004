#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

class CFaultReport;
class CGraphObj;
class COndalisDoc;
class QPrintPreviewDialog;
class QWidget;

// File > Fault Report...: the comment, the report previewed page by page, then saved as a PDF or an HTML
// page with its pictures. The report is made on a reading of its own of the document's record, so that
// laying it out and moving its cursors leaves the windows as they are.
class CReportExport {
public:
    // The steps' dialogs, replaceable by tests. The comment: nothing when cancelled. The preview: true
    // when its Save button was pressed. The path: empty when cancelled.
    static std::function<bool(QWidget* parent, QString& comment)> s_fnAskComment;
    static std::function<bool(QPrintPreviewDialog& preview)> s_fnPreview;
    static std::function<QString(QWidget* parent)> s_fnAskPath;

    // The record read again as the document read it, with the document's sets and bays; null when it
    // cannot be read again.
    static std::unique_ptr<CGraphObj> ReadAgain(const COndalisDoc& document, QString& error);
    // The menu command.
    static void FaultReport(QWidget* parent, COndalisDoc& document);
};
