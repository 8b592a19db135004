#pragma once

#include "view/PrintLayout.h"

#include <QPageLayout>

#include <memory>
#include <optional>
#include <vector>

class COndalisView;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

// Prints the waveform view through its own repaint on the printer's device, at physical size: 0.1 mm
// per logical unit, no scaling to the paper, no scroll origin, the label columns where the screen has
// them. By default only page 1; with all rows the rows that do not fit continue on further pages,
// each page broken between rows.
class CViewPrinter {
public:
    // The page layout of the last Print Setup, kept in the settings; the printer's default without one.
    static std::optional<QPageLayout> SavedPageLayout();
    static void SavePageLayout(const QPageLayout& layout);
    // A printer with the saved page layout.
    static std::unique_ptr<QPrinter> MakePrinter();

    // The pages the view gives on the printer's printable area, only those of the printer's page range
    // when it has one (page 1 is the first of all rows).
    static std::vector<CPrintPage> Pages(const COndalisView& view, const QPrinter& printer, bool allRows);
    // Draws the pages on a printer that has not begun painting; with progressParent, a progress
    // dialog per page that can cancel. Returns the number of pages drawn (0 on failure or cancel).
    static int Print(COndalisView& view, QPrinter& printer, bool allRows, QWidget* progressParent = nullptr);

    // The preview of the view with an "All rows" check box on its tool bar; its print button prints.
    static std::unique_ptr<QPrintPreviewDialog> MakePreview(COndalisView& view, QPrinter& printer);

    // The commands.
    static void PrintSetup(QWidget* parent);
    static void PrintPreview(COndalisView& view);
    static void PrintWithDialog(COndalisView& view);
};
