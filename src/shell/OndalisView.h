#pragma once

#include "platform/Colour.h"
#include "platform/Point.h"
#include "shell/ViewPicture.h"
#include "view/ViewController.h"
#include "view/ViewHost.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QPointer>

#include <map>
#include <vector>

class CChildFrame;
class CDlgChProperty;
class COndalisDoc;
class CComtradeAssay;
class CObjectEx;
struct CCmdUI;

// The record's diagram rows in a scrolling window. Logical units are 0.1 mm with y growing upward;
// the document starts at (0, 0) and extends right and down. The view's state and operations live in
// its controller; the widget turns Qt's events into them, runs the timers and shows the picture.
class COndalisView : public QAbstractScrollArea, private CViewHost {
    Q_OBJECT
public:
    explicit COndalisView(COndalisDoc* document, QWidget* parent = nullptr);
    ~COndalisView() override;
    const char* GetRuntimeClassName() const { return "COndalisView"; }

    COndalisDoc* GetDocument() const { return m_pDocument; }
    // Once, when the view first shows its document: default layout and both cursors placed.
    void OnInitialUpdate();
    bool IsInitialUpdateDone() const { return m_pController && m_pController->IsInitialUpdateDone(); }
    // The single entry for a new layout: mode 0 keeps the heights, any other mode restores the
    // default heights; vertical re-stacks the rows.
    void Relayout(int mode, bool vertical);

    // Command routing: true when the view handled the command.
    bool OnCommand(int id);
    bool OnUpdateCommand(int id, CCmdUI& ui) const;
    // File > Save Range As...: the records between the two cursors written as a new record.
    void SaveRangeAs();
    // Puts a cursor on a record position, as Go to Inception and a click on an event do.
    void PutCursorAt(int cursor, int position);
    // View > Go to Inception / Go to Clearing: cursor 1 on the inception, cursor 2 on the clearing; false
    // (with the reason on the status bar) when the summary has none.
    bool GoToFault(bool clearing);

    // Selects row alone and scrolls it into view: a click on a channel in a pane, Find Channel.
    void ShowRow(CObjectEx& row);
    // The next row after the selected one (going round) whose name holds text, whatever its case, shown
    // as ShowRow does; false when no row's name holds it.
    bool FindRow(const QString& text);

    // Zoom mode's clicks, at a point of the window in device pixels.
    void ZoomIn(const QPoint& pointPx);
    void ZoomOut(const QPoint& pointPx);

    // The view's state and operations; null without a document.
    const CViewController* Controller() const { return m_pController.get(); }
    CViewController* Controller() { return m_pController.get(); }
    // Display settings and modes.
    const CViewSettings& Settings() const;
    bool IsZoomMode() const;
    EPointerMode GetPointerMode() const;

    // Geometry in logical units.
    int ClientWidth() const override;
    int ClientHeight() const override;
    // The scroll position: x >= 0, y <= 0 when scrolled down.
    CPoint GetScrollPosition() const override;
    // The document size given to the scroll bars.
    int GetTotalWidth() const { return m_nScrollWidth; }
    int GetTotalHeight() const { return m_nScrollHeight; }
    int LogicalToDeviceX(int units) const;
    int LogicalToDeviceY(int units) const;
    int DeviceToLogicalX(int px) const;
    int DeviceToLogicalY(int px) const;

    // The fraction of the plotting width under a window point (device pixels).
    double PointToFraction(const QPoint& pointPx) const;
    // How many times the rows and traces were drawn; a cursor or insertion line only recomposes.
    int PictureRedrawCount() const { return m_nPictureRedraws; }

signals:
    // A command's check mark or enabled state may have changed outside a command (Esc, zoom clicks).
    void commandStateChanged();
    // The panes were told that a cursor moved (or its values came in).
    void cursorsMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The controller's window.
    void SetScrollSizes(int totalWidth, int totalHeight) override;
    void ScrollToX(int x) override;
    void ScrollTo(int x, int y) override;
    void SetTimer(int id, int ms) override;
    void KillTimer(int id) override;
    void RefreshPanesForCursor(int cursor) override;
    void RefreshValueColumns(int cursor) override;
    bool AnalyseCursorLater(int cursor) override;
    bool StopCursorAnalysis(int cursor) override;
    void InvalidatePicture() override;
    void InvalidateOverlay() override;

    // The mouse message's key flags and point in logical units from the client area's top left.
    static int KeyFlags(const QMouseEvent& event);
    CPoint LogicalPoint(const QMouseEvent& event) const;
    void PressAt(const QMouseEvent& event);
    CChildFrame* Frame() const;
    void OpenChannelDialog();

    void UpdateBars();
    void SetZoomMode(bool on);
    void ApplyPointerShape();
    void PrepareDC(CDC& dc) const;
    void RedrawPicture();
    int DpiX() const;
    int DpiY() const;

    QPointer<COndalisDoc> m_pDocument;
    std::unique_ptr<CViewController> m_pController;

    std::unique_ptr<CDlgChProperty> m_pDlgChProperty;
    QCursor m_curZoom;
    QCursor m_curCursorLine;
    QCursor m_curArrow;

    bool m_bPaintFailed = false;  // the last repaint threw: draw nothing until something changes
    int m_nScrollWidth = 0;       // logical units
    int m_nScrollHeight = 0;
    CViewPicture m_picture;
    int m_nPictureRedraws = 0;
    // The controller's timer ids and Qt's.
    std::map<int, int> m_mapTimers;
    EPointerMode m_nShownPointer = EPointerMode::Arrow;
};
