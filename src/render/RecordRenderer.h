#pragma once

#include "model/GraphObj.h"
#include "view/ViewSettings.h"

#include <QImage>
#include <QString>

// Lays a record out as the waveform view does for a client area and draws what the view's repaint
// draws, into an image or a one-page PDF at physical size. Used by `ondalis-cli render`, tests and
// benchmarks.
class CRecordRenderer {
public:
    static constexpr int kScreenDpi = 96;

    struct Options {
        int widthPx = 1600;
        int heightPx = 1000;
        int groupMode = 0;
        bool rms = false;
        bool sampleAxis = false;
        bool primary = false;
        int zoom = 1;
        int scrollX = 0;  // logical units to the right
        int scrollY = 0;  // logical units down
        bool everySample = false;
    };

    // The view's initial update for the client area, then the options as its commands apply them.
    static void Prepare(CGraphObj& graph, CViewSettings& view, const Options& options);
    static QImage RenderImage(CGraphObj& graph, const CViewSettings& view, const Options& options);
    static bool RenderPdf(CGraphObj& graph, const CViewSettings& view, const Options& options, const QString& path);
    // The client width in logical units.
    static int ClientWidth(const Options& options);
};
