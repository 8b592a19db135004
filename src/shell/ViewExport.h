#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class COndalisView;
class QWidget;

// File > Export Picture... and File > Export Samples... of a record window, and the cursor values table
// that Ctrl+C copies.
class CViewExport {
public:
    struct PictureChoice {
        QString path;  // empty: cancelled; .png, .pdf or .svg
        int dpi = 0;   // a PNG's resolution; 0: the screen's
    };
    struct SamplesChoice {
        QString path;  // empty: cancelled
        bool wholeRecord = false;
    };
    struct RangeChoice {
        QString path;  // empty: cancelled; the new record's .cfg or base name
        bool binary = false;
    };
    // The dialogs, replaceable by tests.
    static std::function<PictureChoice(QWidget* parent, int screenDpi)> s_fnAskPicture;
    static std::function<SamplesChoice(QWidget* parent)> s_fnAskSamples;
    static std::function<RangeChoice(QWidget* parent, bool binary)> s_fnAskRange;

    // Before a menu command writes targets: refused (refusal not empty, a file of an open record) with a
    // message box; else, when some of them exist, the user is asked whether to replace them. True to write.
    static bool MayWrite(QWidget* parent, const QString& title, const std::string& refusal, const QStringList& targets);

    // The view's diagrams as it shows them (client size, scroll, zoom, modes, cursors): a PNG at dpi (0: the
    // screen's), a vector PDF or SVG at physical size, chosen by the path's ending. error tells why after false.
    static bool WritePicture(COndalisView& view, const QString& path, int dpi, QString& error);
    // Between the cursors or the whole record, scaled as the view shows it; a long export shows a progress
    // dialog that can cancel it. Returns true when the file was written.
    static bool WriteSamples(COndalisView& view, const QString& path, bool wholeRecord, QString& error);
    // The menu commands: ask, write, and report a failure in a message box.
    static void ExportPicture(COndalisView& view);
    static void ExportSamples(COndalisView& view);
    // Puts the cursor values table on the clipboard as tab-separated text.
    static void CopyCursorTable(COndalisView& view);
};
