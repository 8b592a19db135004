#pragma once

#include "panes/ImpedanceDiagram.h"
#include "panes/ImpedanceTrace.h"
#include "shell/CursorPane.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

class COndalisDoc;
class CDC;
class QComboBox;
class QPushButton;

// "Impedance": the R-X diagram of the chosen bay between the two cursors, in primary ohms. The bay
// and the loop drawn over the others are chosen above the diagram; the wheel zooms about the pointer,
// a drag pans, a double click fits the drawing again, and Export Picture... writes it as a PNG, PDF or
// SVG file. A long span is measured off the user-interface thread; meanwhile, and during a pan drag,
// the canvas shows the picture it kept.
class CPaneImpedance : public QWidget, public CCursorPane {
    Q_OBJECT
public:
    // One wheel step zooms by this factor.
    static constexpr double kWheelZoom = 1.25;

    explicit CPaneImpedance(COndalisDoc* document, QWidget* parent = nullptr);
    ~CPaneImpedance() override;
    const char* GetRuntimeClassName() const { return "CPaneImpedance"; }

    // The cursors moved: measure the span again.
    void RefreshPowerSystem() override;

    const CImpedanceTrace& Trace() const { return m_trace; }
    const CImpedanceDiagram& Diagram() const { return m_diagram; }
    int ChosenLoop() const;
    QComboBox* BayBox() const { return m_pBay; }
    QComboBox* LoopBox() const { return m_pLoop; }
    QWidget* Canvas() const { return m_pCanvas; }
    bool IsComputing() const { return m_bComputing; }
    // The picture redrawn since the last change; false while the kept one is shown.
    bool IsPictureCurrent() const { return !m_bDirty; }

    // The diagram as the canvas shows it, at dpi for a PNG (0: the screen's), at physical size for a
    // PDF or SVG, chosen by the path's ending; written through a file renamed over the target.
    bool WritePicture(const QString& path, int dpi, QString& error) const;
    void ExportPicture();
    // Draws the canvas's picture afresh now, as a repaint after a change does.
    void RedrawPicture();

signals:
    void traceReady();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillBays();
    void Recompute();
    void Adopt(std::unique_ptr<CImpedanceTrace> trace);
    void StopWorker();
    void Changed();
    CImpedanceTrace::SRequest CurrentRequest() const;
    void PaintDiagram(CDC& dc) const;
    // The diagram on white at dpi, as the pane keeps it and as Export Picture writes it.
    QImage DiagramImage(const QSize& size, int dpi) const;
    int ScreenDpi() const;
    CPoint ToLogical(QPointF px) const;
    void SetArea();
    void PaintCanvas();

    QPointer<COndalisDoc> m_pDocument;
    QComboBox* m_pBay = nullptr;
    QComboBox* m_pLoop = nullptr;
    QPushButton* m_pExport = nullptr;
    QWidget* m_pCanvas = nullptr;
    CImpedanceTrace m_trace;
    CImpedanceDiagram m_diagram;
    bool m_bFitted = false;
    QImage m_picture;
    bool m_bDirty = true;
    // A pan drag: where it started and where the pointer is.
    bool m_bDragging = false;
    QPoint m_ptDragFrom;
    QPoint m_ptDragAt;
    std::thread m_worker;
    std::atomic<bool> m_bCancel{false};
    bool m_bComputing = false;
    int m_nGeneration = 0;
};
