#pragma once

#include "panes/VectorDiagrams.h"
#include "shell/CursorPane.h"

#include <QAbstractScrollArea>
#include <QPointer>

class COndalisDoc;
class CVectorArrow;
class CVectorDiagram;
class QPainter;

// "Vector": one phasor diagram per voltage, current or other group of the record, side by side in a
// scrolling window (pixels, y down). The diagrams are built when the view is made; a move of cursor 1
// scales the arrows again and repaints them.
class CPaneVectorView : public QAbstractScrollArea, public CCursorPane {
    Q_OBJECT
public:
    explicit CPaneVectorView(COndalisDoc* document, QWidget* parent = nullptr);
    const char* GetRuntimeClassName() const { return "CPaneVectorView"; }

    void BuildDiagrams();
    void Rebuild() override { BuildDiagrams(); }
    void RefreshVectors() override;
    // View > Phasors by Phase Set: one diagram per phase set instead of one per group.
    void SetBySet(bool bySet);
    bool IsBySet() const { return m_bBySet; }

    const CVectorDiagrams& Diagrams() const { return m_diagrams; }
    // The top-left corner of the diagrams' area in the window: minus the scroll position.
    QPoint Origin() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateBars();
    void PaintDiagram(QPainter& painter, const CVectorDiagram& diagram) const;

    QPointer<COndalisDoc> m_pDocument;
    CVectorDiagrams m_diagrams;
    bool m_bBySet = false;
};
