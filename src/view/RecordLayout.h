#pragma once

class CComtradeAssay;

// The layout of every row and group of a record in logical units (0.1 mm), for a client area of a given
// width: the document size in the record's m_nTotalWidth and m_nTotalHeight and the rows' rectangles.
class CRecordLayout {
public:
    // The label column on the left of every row.
    static constexpr int kLabelWidth = 500;
    // Between the plot's right edge and the document's right edge.
    static constexpr int kPlotRightGap = 30;
    // Everything of the client width that is not plotting width.
    static constexpr int kPlotMargins = kLabelWidth + kPlotRightGap;
    // The width of the initial document is the client width less this.
    static constexpr int kDefaultWidthGap = 40;
    // Added below the last row once the heights are summed.
    static constexpr int kBottomStrip = 160;
    // The margin strip at the window's right edge: as placed, and as a resize leaves it.
    static constexpr int kMarginWidth = 29;
    static constexpr int kResizedMarginWidth = 31;
    // Default heights: one diagram per channel, a shared diagram per group, a status row, the trigger
    // window in either mode.
    static constexpr int kAnalogRowHeight = 300;
    static constexpr int kGroupHeight = 400;
    static constexpr int kDigitalRowHeight = 40;
    static constexpr int kTriggerRowHeight = 200;

    explicit CRecordLayout(CComtradeAssay& record) : m_record(record) {}

    void CalcDefaultExtent(int clientWidth, int mode);
    bool CalcExtent(int clientWidth, int zoom, bool height);
    void PlaceObjects(int clientWidth, int width, int height, bool vertical);
    void ResetLayout(int clientWidth, int mode);
    void ResizeWidth(int clientWidth, int width, int height);

private:
    CComtradeAssay& m_record;
};
