#pragma once

#include "record/WriteGuard.h"
#include "view/GraphObj.h"
#include "view/ViewController.h"
#include "view/RenderOptions.h"
#include "view/ViewHost.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>
#include <string>

// Lays a record out as the waveform view does for a client area and draws what the view's repaint
// draws, into an image or a one-page PDF at physical size. It drives the view's own controller, as a
// window without a screen. Used by `ondalis-cli render`, tests and benchmarks.
class CRecordRenderer : private CViewHost {
public:
    static constexpr int kScreenDpi = 96;
    static constexpr int kVectorDpi = 1200;  // PDF and SVG coordinates

    using Options = CRenderOptions;

    // The view's initial update for the client area, then the options as its commands apply them. The
    // record's display switches (value mode, scale side, group mode) are set to the options', whatever
    // an earlier renderer of the same record left; a renderer draws right until another one is made.
    CRecordRenderer(CGraphObj& graph, const Options& options);

    // The document point at the image's top left corner, logical units right and down; unlike a
    // window's scroll bars, any point of the document or beyond it may be asked for.
    void SetScroll(int scrollX, int scrollY);
    // The window resized to a client area of widthPx x heightPx, as when a scroll bar comes or goes.
    void SetClientSize(int widthPx, int heightPx);
    int WidthPx() const { return m_options.widthPx; }
    int HeightPx() const { return m_options.heightPx; }
    int ScrollX() const { return m_options.scrollX; }
    int ScrollY() const { return m_options.scrollY; }
    // Each render first builds what drawing reads and the RMS blocks its picture needs (a pre-pass that
    // writes the record only where something is missing), then paints, which only reads.
    QImage RenderImage();
    // Every file below is written whole into a temporary file beside its target (beside a link's target)
    // and renamed over it, so a failed write, a full disk among others, leaves the old file as it was.
    // error, where given, tells why after false.
    bool RenderPdf(const QString& path, std::string* error = nullptr);
    // The same vector drawing as the PDF, as an SVG document of the same physical size.
    bool RenderSvg(const QString& path, std::string* error = nullptr);
    // A PDF, an SVG or a PNG by the path's ending; refuses, writing nothing, a path that is a file of the
    // guard's records or of the record drawn.
    bool Render(const std::string& path, const CWriteGuard& guard, std::string& error);
    static bool SaveFile(const QString& path, const QByteArray& bytes, std::string* error = nullptr);
    static bool SavePng(const QImage& image, const QString& path, std::string* error = nullptr);
    // A one-page PDF or an SVG document the size of a widthPx x heightPx window at screenDpi, with paint
    // drawing on it as on a printer; false when the file cannot be written.
    using PaintFn = std::function<void(QPainter&)>;
    static bool PaintPdf(const QString& path, int widthPx, int heightPx, int screenDpi, const PaintFn& paint,
                         std::string* error = nullptr);
    static bool PaintSvg(const QString& path, int widthPx, int heightPx, int screenDpi, const PaintFn& paint,
                         std::string* error = nullptr);
    const CViewController& Controller() const { return m_controller; }
    // The view's operations, run on the rendered record as the view runs them.
    CViewController& Controller() { return m_controller; }
    // The client width in logical units.
    static int ClientWidth(const Options& options);
    // The window drawn as on a printer, its top left corner at originPx of the painter's device and
    // clipped to its size there, at the device's physical size: for a report's page.
    void PaintPrintedAt(QPainter& painter, const QPoint& originPx);

private:
    int ClientWidth() const override { return ClientWidth(m_options); }
    int ClientHeight() const override;
    CPoint GetScrollPosition() const override { return {m_options.scrollX, -m_options.scrollY}; }
    void SetScrollSizes(int width, int height) override;
    // As a window's scroll bar does: kept inside the document, in whole pixels.
    void ScrollToX(int x) override;
    void ScrollTo(int x, int y) override;
    // No timers and no panes without a window.
    void SetTimer(int /*id*/, int /*ms*/) override {}
    void KillTimer(int /*id*/) override {}
    void RefreshPanesForCursor(int /*cursor*/) override {}
    void RefreshValueColumns(int /*cursor*/) override {}
    void InvalidatePicture() override {}
    void InvalidateOverlay() override {}
    void PaintOn(QPainter& painter, bool printing);

    Options m_options;
    CGraphObj& m_graph;
    int m_nScrollWidth = 0;  // logical units
    int m_nScrollHeight = 0;
    CViewController m_controller;
};
