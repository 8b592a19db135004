/*
 * Turns one record into a fault report and writes it as PDF or HTML. The constructor summarises
 * the record, zooms the renderer to the fault, and takes the tables and phasors with the cursors
 * at the fault's middle. It then moves the cursors to the fault's ends for the picture. After
 * that, the section methods read the stored summary, grids and images, and Html joins them into
 * one page. Print lays that page out for paper, while WriteHtml saves it beside its pictures;
 * Write checks the targets and picks between PDF and HTML by the path's ending.
 */
#include "report/FaultReport.h"

#include "model/AnalogObj.h"
#include "panes/AnalogValueGrid.h"
#include "panes/PowerSystemGrid.h"
#include "panes/SummaryGrid.h"
#include "panes/VectorDiagrams.h"
#include "platform/Format.h"
#include "platform/UnitMapping.h"
#include "record/ComtradeAssay.h"
#include "record/WriteGuard.h"
#include "report/PhasorPicture.h"
#include "view/GraphObj.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Reads the bytes as UTF-8 and escapes them, so that a channel named A<B shows as typed instead of
// opening a tag.
QString Esc(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

// Whoever starts a table with this must append the closing table tag.
const QString kTableOpen = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                                          "style=\"border-collapse: collapse; border-color: #8899aa\">");

// The cells go in as they are, so callers must pass text that is already escaped.
QString Row(const QStringList& cells, bool heading)
{
    const QString tag = heading ? QStringLiteral("th") : QStringLiteral("td");
    QString html = QStringLiteral("<tr>");
    // The three texts are filled in by one arg call, so a percent sign and digit inside a cell are
    // not taken for a place marker.
    for (const QString& cell : cells)
        html += QStringLiteral("<%1%2>%3</%1>")
                    .arg(tag, heading ? QStringLiteral(" bgcolor=\"#dee6f2\" align=\"left\"") : QString(), cell);
    return html + QStringLiteral("</tr>");
}

// Escapes each text on the way, so the result may go straight to Row.
QStringList Cells(const std::vector<std::string>& texts)
{
    QStringList cells;
    for (const std::string& text : texts)
        cells << Esc(text);
    return cells;
}

// A pane's grid as a table: its heading row, then its rows, joined blocks as spans.
QString GridTable(const CGridContent& grid)
{
    QString html = kTableOpen;
    // Both loops include their upper bound: row 0 holds the headings, and the columns count from
    // 1.
    for (int row = 0; row <= grid.GetMaxRows(); ++row) {
        const QString tag = row == 0 ? QStringLiteral("th") : QStringLiteral("td");
        html += QStringLiteral("<tr>");
        for (int col = 1; col <= grid.GetMaxCols(); ++col) {
            // A joined block is written once, at its top-left cell. HTML already reserves the rest
            // of the block, so a further cell there would push the row to the right. For a block
            // at column 1 that is 3 columns wide, column 1 gets colspan 3 and columns 2 and 3 are
            // skipped.
            const CGridContent::CSpan* span = grid.FindSpan(col, row);
            if (span != nullptr && (span->m_nCol != col || span->m_nRow != row))
                continue;
            QString attributes = row == 0 ? QStringLiteral(" bgcolor=\"#dee6f2\" align=\"left\"") : QString();
            if (span != nullptr)
                attributes += QStringLiteral(" colspan=\"%1\" rowspan=\"%2\"").arg(span->m_nCols).arg(span->m_nRows);
            html += QStringLiteral("<%1%2>%3</%1>").arg(tag, attributes, Esc(grid.GetText(col, row)));
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// Gives, for example, "sample 120, 12.500 ms from the trigger", or just "sample 120" when the
// summary has no time for the instant.
std::string InstantText(const CDisturbanceSummary::SInstant& at)
{
    std::string text = "sample " + std::to_string(at.sample);
    if (at.msFromTrigger)
        text += Format(", %.3f ms from the trigger", *at.msFromTrigger);
    return text;
}

// Drops the directories. The record table shows the bare name, and the HTML page uses it to refer
// to pictures in its own folder.
std::string FileName(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

}  // namespace

// The order of the steps matters. PlaceFaultWindow creates the renderer whose controller the two
// later steps use, and TakeTables must read its values before PlaceCursorsOnFault moves the same
// cursors elsewhere. The graph is kept by reference and has to outlive the report; the power
// system is kept as a copy.
CFaultReport::CFaultReport(CGraphObj& graph, const CPowerSystem& system, std::string comment)
    : m_graph(graph), m_system(system), m_strComment(std::move(comment))
{
    m_summary = CDisturbanceSummary(graph.m_record, m_system).Summarise();
    PlaceFaultWindow();
    TakeTables();
    PlaceCursorsOnFault();
}

CFaultReport::~CFaultReport() = default;

// Chooses a zoom and a scroll position that show the fault with some cycles around it. Without an
// inception or without analog samples the zoom stays as the options have it by default.
void CFaultReport::PlaceFaultWindow()
{
    CRecordRenderer::Options options;
    options.widthPx = kPictureWidthPx;
    options.heightPx = kPictureHeightPx;
    const CComtradeAssay& record = m_graph.m_record;
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    const int count = channels.empty() ? 0 : channels.front()->GetValueCount();
    // At least one sample, so that a record with no cycle length still gets a margin around the
    // fault.
    const int cycle = std::max(1, record.m_nSamplesPerCycle);
    int first = 0;
    // With 1000 samples, 20 per cycle, an inception at 400 and a clearing at 500, the window runs
    // from 360 to 540. That is 181 samples, and 1000 / 181 gives zoom 5. The division rounds down,
    // which makes the visible stretch rather longer than the window, not shorter. A fault that is
    // not cleared runs to the last sample.
    if (m_summary.inception && count > 0) {
        first = std::max(0, m_summary.inception->position - kCyclesAround * cycle);
        const int end = m_summary.clearing ? m_summary.clearing->position : count - 1;
        const int last = std::min(count - 1, end + kCyclesAround * cycle);
        options.zoom = std::clamp(count / std::max(1, last - first + 1), 1, 2048);
    }
    m_pRenderer = std::make_unique<CRecordRenderer>(m_graph, options);
    // Tall enough for every row, as far as a page allows.
    const int heightPx = std::clamp(CUnitMapping::ToDevice(record.m_nTotalHeight, CRecordRenderer::kScreenDpi) + 4,
                                    kPictureMinHeightPx, kPictureMaxHeightPx);
    // A layout 300 pixels high asks for 304; the clamp holds the result between 200 and 900. The
    // width stays the same, so the zoom chosen above still fits.
    if (heightPx != options.heightPx)
        m_pRenderer->SetClientSize(options.widthPx, heightPx);
    // At zoom 1 there is nothing to scroll to, and without a channel row there is no plot to
    // measure.
    const CObj* row = record.FirstChannelRow();
    if (row == nullptr || options.zoom == 1 || count == 0)
        return;
    // The window's plot starts right of the labels; the fault window's first sample goes there.
    const CRect plot = row->GetPlotRect();
    // For a plot from 100 to 3500 and sample 360 of 1000, x is 100 + 3400 * 0.36 = 1324. The
    // product is formed in double because a wide plot times a high sample number can exceed an
    // int.
    const int x = plot.left + static_cast<int>(std::floor(static_cast<double>(plot.right - plot.left) * first / count));
    // This brings x to ten pixels right of the labels' edge. A fault near the start of the record
    // would give a negative scroll, which becomes 0.
    m_pRenderer->SetScroll(std::max(0, x - row->GetLabelRect().right - 10), 0);
}

// The grids and diagrams are built from the record as its cursors stand, so the cursors are moved
// first. The results are kept in the report, and later cursor moves leave them alone.
void CFaultReport::TakeTables()
{
    CComtradeAssay& record = m_graph.m_record;
    CViewController& view = m_pRenderer->Controller();
    const CObj* row = record.FirstChannelRow();
    if (m_summary.middle) {
        view.MoveCursorToSample(1, m_summary.middle->position);
        const int cycle = std::max(1, record.m_nSamplesPerCycle);
        // With 20 samples per cycle, an inception at 400 puts cursor 2 at 380. An inception at 12
        // would need position -8; then m_prefault stays empty, cursor 2 is left where it was, and
        // the caption does not mention it.
        if (m_summary.inception && m_summary.inception->position - cycle >= 0) {
            m_prefault = m_summary.inception->position - cycle;
            view.MoveCursorToSample(2, *m_prefault);
        }
    }
    // Read back from the row, which also gives the right position when there is no fault and
    // cursor 1 was not moved here.
    m_nTablePosition = row != nullptr ? row->GetCursorSample(1) : 0;
    CAnalogValueGrid(m_values).BuildGrid(record);
    CPowerSystemGrid(m_power).BuildGrid(record, m_system);
    // The diagrams are needed only long enough to draw them. The factor 2 must agree with the
    // halving in PhasorShownSize.
    CVectorDiagrams vectors;
    vectors.BuildDiagrams(record);
    m_phasors = CPhasorPicture::Draw(vectors, 2);
}

// Sets the cursors that the picture shows and PictureSection describes. A fault without a clearing
// gets cursor 2 on the last sample, and without an inception both cursors stay as they are.
void CFaultReport::PlaceCursorsOnFault()
{
    const CComtradeAssay& record = m_graph.m_record;
    const CObj* row = record.FirstChannelRow();
    if (m_summary.inception && row != nullptr) {
        CViewController& view = m_pRenderer->Controller();
        view.MoveCursorToSample(1, m_summary.inception->position);
        view.MoveCursorToSample(2, m_summary.clearing ? m_summary.clearing->position : row->GetValueCount() - 1);
    }
    m_nCursor1 = row != nullptr ? row->GetCursorSample(1) : 0;
    m_nCursor2 = row != nullptr ? row->GetCursorSample(2) : 0;
}

QString CFaultReport::RecordSection() const
{
    const CComtradeAssay& r = m_graph.m_record;
    // The values are still plain text here; the loop below escapes them.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Station", r.m_strStationName},
        {"Recorder", r.m_strRecDevId},
        {"Revision", r.m_strRevYear},
        {"File", FileName(r.m_strFileName)},
        {"First sample", r.m_tmFirst.ToText()},
        {"Trigger", r.m_tmTrigger.ToText()},
        {"Sampling", Format("%g Hz, line %d Hz, %d samples", r.m_dSampRate, r.m_nLineFreq, r.Timeline().GetCount())},
        {"Channels", Format("%d analog, %d status", r.m_nAnalogCh, r.m_nDigitalCh)},
    };
    QString html = QStringLiteral("<h2>Record</h2>") + kTableOpen;
    for (const auto& [name, value] : rows)
        html += Row({Esc(name), Esc(value)}, false);
    return html + QStringLiteral("</table>");
}

// Headings and cells come from CSummaryGrid, so a change to its columns reaches the report without
// an edit here.
QString CFaultReport::SummarySection() const
{
    QString html = QStringLiteral("<h2>Summary</h2>") + kTableOpen;
    QStringList headings;
    for (int col = 0; col < CSummaryGrid::kColumns; ++col)
        headings << Esc(CSummaryGrid::Headings()[col]);
    html += Row(headings, true);
    for (const CSummaryGrid::SLine& line : CSummaryGrid::Lines(m_summary))
        html += Row(Cells(CSummaryGrid::LineCells(line)), false);
    return html + QStringLiteral("</table>");
}

QString CFaultReport::PictureSection(const QString& faultSource) const
{
    QString caption;
    // The wording has to match what PlaceCursorsOnFault did: inception and clearing, inception and
    // the record's end, or cursors not moved at all.
    if (m_summary.inception) {
        caption = Esc("Cursor 1 at the inception (" + InstantText(*m_summary.inception) + "), cursor 2 at " +
                      (m_summary.clearing ? "the clearing (" + InstantText(*m_summary.clearing) + ")"
                                          : std::string("the record's end: ") + CDisturbanceSummary::kNotCleared) +
                      ".");
    } else {
        caption = Esc(std::string(CDisturbanceSummary::kNoFault) +
                      ": the whole record, the cursors where the view puts them.");
    }
    // The height comes from the renderer, since PlaceFaultWindow may have changed it. The size
    // given here is also the room that Print finds reserved for its own drawing.
    return QStringLiteral(
               "<h2>Fault window</h2><p>%1</p><p><img src=\"%2\" width=\"%3\" height=\"%4\" alt=\"fault window\"></p>")
        .arg(caption, faultSource.toHtmlEscaped())
        .arg(kPictureWidthPx)
        .arg(m_pRenderer->HeightPx());
}

QSize CFaultReport::PhasorShownSize() const
{
    // Drawn at twice the view's size; shown at the view's, narrowed to the picture's width.
    const double w = m_phasors.width() / 2.0;
    const double h = m_phasors.height() / 2.0;
    // One factor for both sides keeps the proportions. An image of 1600 by 800 counts as 800 by
    // 400 in the view; that is wider than 680, so it shrinks by 0.85 to 680 by 340.
    const double shrink = w > kPictureWidthPx ? kPictureWidthPx / w : 1.0;
    return QSize(static_cast<int>(std::lround(w * shrink)), static_cast<int>(std::lround(h * shrink)));
}

QString CFaultReport::TablesSection(const QString& phasorSource) const
{
    // With a fault the caption gives the summary's sample number, otherwise the position of cursor
    // 1 that TakeTables stored.
    const std::string where = m_summary.middle
                                  ? "the middle of the fault, sample " + std::to_string(m_summary.middle->sample)
                                  : "cursor 1, sample position " + std::to_string(m_nTablePosition) + " (" +
                                        CDisturbanceSummary::kNoFault + ")";
    const std::string prefault =
        m_prefault ? Format("; cursor 2, the pre-fault sample, a cycle before the inception (position %d)", *m_prefault)
                   : std::string();
    const QSize phasors = PhasorShownSize();
    // The caption is marker %1 and appears under all three headings, as the tables and the phasors
    // were taken at the same cursors.
    return QStringLiteral("<h2>Values</h2><p>%1</p>%2<h2>Power system</h2><p>%1</p>%3"
                          "<h2>Phasors</h2><p>%1</p><p><img src=\"%4\" width=\"%5\" height=\"%6\" alt=\"phasors\"></p>")
        .arg(Esc("At " + where + prefault + "."), GridTable(m_values), GridTable(m_power), phasorSource.toHtmlEscaped())
        .arg(phasors.width())
        .arg(phasors.height());
}

QString CFaultReport::EventsSection() const
{
    QString html = QStringLiteral("<h2>%1</h2>").arg(Esc(CSummaryGrid::kEventsTitle));
    const std::vector<CEventSequence::SEvent>& events = m_summary.events.Events();
    if (events.empty())
        return html + QStringLiteral("<p>No status changes.</p>");
    // These headings are spelled out here, so they must keep to the order of the cells that
    // EventCells returns.
    html += kTableOpen + Row({"Channel", "State", "Sample", "ms from trigger", "ms from inception", "Meaning"}, true);
    for (const CEventSequence::SEvent& event : events)
        html += Row(Cells(CSummaryGrid::EventCells(event)), false);
    return html + QStringLiteral("</table>");
}

QString CFaultReport::CommentSection() const
{
    // Escaping comes before the line breaks are put in; the other way round the break tags would
    // be escaped too and show as text.
    QString text = Esc(m_strComment);
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<h2>Comment</h2><p>%1</p>").arg(text.isEmpty() ? QStringLiteral("(none)") : text);
}

// The sources are whatever the reader of the page can resolve: resource names when Print lays it
// out, file names when WriteHtml saves it.
QString CFaultReport::Html(const QString& faultSource, const QString& phasorSource) const
{
    const CComtradeAssay& r = m_graph.m_record;
    const QString title = Esc("Fault report: " + r.m_strStationName + " " + r.m_tmTrigger.ToText());
    // The title is filled into the head before the sections are joined on, so percent signs in the
    // sections are not touched by it.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body { font-family: sans-serif; font-size: 10pt; background: white; color: black; }"
                          " h1 { font-size: 16pt; } h2 { font-size: 12pt; margin-top: 12px; }"
                          " th, td { border: 1px solid #8899aa; font-size: 8pt; }</style></head><body><h1>%1</h1>")
               .arg(title) +
           RecordSection() + SummarySection() + PictureSection(faultSource) + TablesSection(phasorSource) +
           EventsSection() + CommentSection() + QStringLiteral("</body></html>\n");
}

namespace {

// Where the fault picture's place holder lies in the laid-out document, in device pixels.
std::optional<QPointF> PicturePlace(const QTextDocument& doc, double heightPx)
{
    // Looks through the text fragments for the image with the fault picture's name; the phasor
    // image has another name and is passed over.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat() ||
                fragment.charFormat().toImageFormat().name() != QString::fromUtf8(CFaultReport::kFaultPicture))
                continue;
            // The block's box is in document coordinates, the line lies relative to the block, and
            // the line wants a position counted from the block's start. With a box at 1000, a line
            // at 5, an ascent of 960 and a picture 950 high, the top is 1000 + 5 + 960 - 950 =
            // 1015.
            const QRectF box = doc.documentLayout()->blockBoundingRect(block);
            const int at = fragment.position() - block.position();
            const QTextLine line = block.layout()->lineForTextPosition(at);
            if (!line.isValid())
                return std::nullopt;
            // An image stands on the line's base line.
            return QPointF(box.x() + line.cursorToX(at), box.y() + line.y() + line.ascent() - heightPx);
        }
    return std::nullopt;
}

}  // namespace

bool CFaultReport::Print(QPagedPaintDevice& device) const
{
    QTextDocument doc;
    // Set before the page is filled, so that fonts and image sizes are laid out at this device's
    // resolution.
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    // The area inside the margins, in device pixels. Giving the document this page size is what
    // makes it break into pages.
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    doc.setPageSize(page.size());
    // At 600 dpi on paper and 96 on the screen this is 6.25, so a picture 460 pixels high takes
    // 2875 device pixels.
    const double scaleY = device.logicalDpiY() / double(CRecordRenderer::kScreenDpi);
    // The place holder keeps the picture's room; the view's drawing is put there at its physical size.
    QImage blank(8, 8, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Both images are registered before setHtml, so the layout finds them under the names the page
    // uses.
    doc.addResource(QTextDocument::ImageResource, QUrl(QString::fromUtf8(kFaultPicture)), blank);
    doc.addResource(QTextDocument::ImageResource, QUrl(QString::fromUtf8(kPhasorPicture)), m_phasors);
    doc.setHtml(Html(QString::fromUtf8(kFaultPicture), QString::fromUtf8(kPhasorPicture)));
    const std::optional<QPointF> picture = PicturePlace(doc, m_pRenderer->HeightPx() * scaleY);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double height = page.height();
    // Page k shows the strip from k * height on, shifted up to the top of the paper. The device
    // starts with its first page, so newPage is called only between pages.
    for (int k = 0; k < doc.pageCount(); ++k) {
        if (k > 0)
            device.newPage();
        painter.save();
        painter.translate(0, -k * height);
        doc.drawContents(&painter, QRectF(0, k * height, page.width(), height));
        painter.restore();
        // The picture goes on the page that holds its top edge: at 7000 with pages 6000 high, that
        // is page 1 at 1000. It is painted after the text, to cover the blank image, and after
        // restore, as its point is already relative to the page.
        if (picture && picture->y() >= k * height && picture->y() < (k + 1) * height)
            m_pRenderer->PaintPrintedAt(painter, QPoint(static_cast<int>(std::lround(picture->x())),
                                                        static_cast<int>(std::lround(picture->y() - k * height))));
    }
    return painter.end();
}

// Judges by the ending alone, in any letter case.
bool CFaultReport::IsHtmlPath(const std::string& path)
{
    const QString p = QString::fromStdString(path);
    return p.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
           p.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
}

bool CFaultReport::IsPdfPath(const std::string& path)
{
    return QString::fromStdString(path).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

// For out/r12.html this gives out/r12-fault.png and out/r12-phasors.png. WriteHtml relies on the
// order, fault picture first. The path should have an ending, because everything from the last dot
// on is cut off.
std::vector<std::string> CFaultReport::PictureFiles(const std::string& htmlPath)
{
    const QString path = QString::fromStdString(htmlPath);
    const QString stem = path.left(path.lastIndexOf(QLatin1Char('.')));
    return {(stem + QStringLiteral("-fault.png")).toStdString(), (stem + QStringLiteral("-phasors.png")).toStdString()};
}

bool CFaultReport::Write(const std::string& path, const CWriteGuard& guard, std::string& error) const
{
    // A copy, so that the record's own data and header files can be added without changing the
    // caller's guard.
    CWriteGuard own = guard;
    own.Protect(m_graph.m_record.m_fileDat.GetFilePath());
    own.Protect(m_graph.m_record.m_fileHdr.GetFilePath());
    std::vector<std::string> targets{path};
    if (IsHtmlPath(path))
        for (const std::string& picture : PictureFiles(path))
            targets.push_back(picture);
    // Every target is checked before the first is written, so a refused picture does not leave a
    // page without it.
    for (const std::string& target : targets)
        if (const std::string why = own.Refusal(target); !why.empty()) {
            error = "cannot write " + target + ": " + why;
            return false;
        }
    if (IsHtmlPath(path))
        return WriteHtml(path, error);
    if (IsPdfPath(path))
        return WritePdf(path, error);
    error = "cannot write " + path + ": a report ends in .pdf or .html";
    return false;
}

bool CFaultReport::WritePdf(const std::string& path, std::string& error) const
{
    // Drawn into memory first: the PDF writer does not tell a failed write, the file's own checks do.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer's life before the bytes are saved, so nothing is still
        // writing to the buffer by then.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kPdfDpi);
        pdf.setTitle(QStringLiteral("Fault report"));
        pdf.setCreator(QStringLiteral("Ondalis"));
        // A4 is 210 mm wide, and two margins of 15 leave 180 mm, just enough for the 680 pixel
        // picture at 96 dpi.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
        if (!Print(pdf)) {
            error = "cannot write " + path + ": the pages could not be drawn";
            return false;
        }
    }
    return CRecordRenderer::SaveFile(QString::fromStdString(path), bytes, &error);
}

bool CFaultReport::WriteHtml(const std::string& path, std::string& error) const
{
    const std::vector<std::string> pictures = PictureFiles(path);
    // The pictures first, so that the page never names a picture that is not there.
    if (!CRecordRenderer::SavePng(FaultImage(), QString::fromStdString(pictures[0]), &error) ||
        !CRecordRenderer::SavePng(m_phasors, QString::fromStdString(pictures[1]), &error))
        return false;
    // The page names its pictures without a folder, so the three files can be moved together.
    const QString html = Html(QString::fromStdString(FileName(pictures[0])),
                              QString::fromStdString(FileName(pictures[1])));
    return CRecordRenderer::SaveFile(QString::fromStdString(path), html.toUtf8(), &error);
}
