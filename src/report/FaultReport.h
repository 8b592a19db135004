#pragma once

#include "panes/GridContent.h"
#include "power/DisturbanceSummary.h"
#include "power/PowerSystem.h"
#include "render/RecordRenderer.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CGraphObj;
class CWriteGuard;
class QPagedPaintDevice;

// A fault report of one record: its identification, the summary, a picture of the fault window with
// cursor 1 at the inception and cursor 2 at the clearing, the value and power-system tables and the
// phasors at the middle of the fault (cursor 2 a cycle before the inception), the sequence of events and
// the user's comment. The text and tables are one rich-text document; on paper it is printed page by
// page and the picture is the view's own drawing at its physical size; as HTML the pictures are PNG
// files beside the page.
//
// The report lays the record out and moves its cursors: it takes a record of its own, not one a
// window shows.
class CFaultReport {
public:
    static constexpr int kPictureWidthPx = 680;  // 180 mm at the screen's 96 dpi
    static constexpr int kPictureHeightPx = 460;
    static constexpr int kPictureMinHeightPx = 200;
    static constexpr int kPictureMaxHeightPx = 900;  // 238 mm: a page's height inside its margins and caption
    static constexpr int kPdfDpi = 600;
    static constexpr double kMarginMm = 15.0;
    // The fault window: the fault with two cycles before and after it.
    static constexpr int kCyclesAround = 2;
    static constexpr const char* kFaultPicture = "fault.png";
    static constexpr const char* kPhasorPicture = "phasors.png";

    CFaultReport(CGraphObj& graph, const CPowerSystem& system, std::string comment);
    ~CFaultReport();

    const CDisturbanceSummary::SResult& Summary() const { return m_summary; }
    // The position the tables are taken at: the middle of the fault, else cursor 1 where the view put it.
    int TablePosition() const { return m_nTablePosition; }
    const CRecordRenderer& Renderer() const { return *m_pRenderer; }
    const CGridContent& ValueTable() const { return m_values; }
    const CGridContent& PowerTable() const { return m_power; }

    // The report's page; its pictures are named by the sources given.
    QString Html(const QString& faultSource, const QString& phasorSource) const;
    QImage FaultImage() const { return m_pRenderer->RenderImage(); }
    const QImage& PhasorImage() const { return m_phasors; }

    // Every page on a paged device (a PDF writer, a preview's printer), the pages' size and margins as
    // the device has them. False when the device cannot be drawn on.
    bool Print(QPagedPaintDevice& device) const;
    // A PDF on A4 pages, or an HTML page with its PNG pictures beside it (PictureFiles), by the path's
    // ending. Each file is written whole through a temporary file; none is written over a file of the
    // guard's records or of the record reported on.
    bool Write(const std::string& path, const CWriteGuard& guard, std::string& error) const;
    // The pictures an HTML report at path refers to: beside it, named after it.
    static std::vector<std::string> PictureFiles(const std::string& htmlPath);
    static bool IsHtmlPath(const std::string& path);
    static bool IsPdfPath(const std::string& path);

private:
    void PlaceFaultWindow();
    void TakeTables();
    void PlaceCursorsOnFault();
    QString RecordSection() const;
    QString SummarySection() const;
    QString PictureSection(const QString& faultSource) const;
    QString TablesSection(const QString& phasorSource) const;
    QString EventsSection() const;
    QString CommentSection() const;
    QSize PhasorShownSize() const;
    bool WritePdf(const std::string& path, std::string& error) const;
    bool WriteHtml(const std::string& path, std::string& error) const;

    CGraphObj& m_graph;
    CPowerSystem m_system;
    std::string m_strComment;
    CDisturbanceSummary::SResult m_summary;
    std::unique_ptr<CRecordRenderer> m_pRenderer;
    int m_nTablePosition = 0;
    std::optional<int> m_prefault;
    int m_nCursor1 = 0;
    int m_nCursor2 = 0;
    CGridContent m_values;
    CGridContent m_power;
    CGridContent m_summaryGrid;
    QImage m_phasors;
};
