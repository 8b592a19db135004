#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class CCursorPane;
class CCalculatedWorker;
class COndalisDoc;
class COndalisView;
class QDockWidget;
class QMdiSubWindow;
struct CCmdUI;

// The frame of one open record inside the main window: the waveform view in the middle and the
// analysis pane places docked around it.
class CChildFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kPaneAnalog = 130;
    static constexpr int kPaneHarmonicList = 131;
    static constexpr int kPaneVector = 132;
    static constexpr int kPaneHeader = 134;
    static constexpr int kPaneHarmonicVal = 135;
    static constexpr int kPanePowerSystem = 136;
    static constexpr int kPaneSummary = 137;
    static constexpr int kPaneImpedance = 138;
    static constexpr std::array<int, 8> kPaneIds = {kPaneAnalog, kPaneVector, kPaneHarmonicList, kPaneHarmonicVal, kPaneHeader,
                                                    kPanePowerSystem, kPaneSummary, kPaneImpedance};
    // Version of a saved pane arrangement; a layout of another version is not applied.
    static constexpr int kLayoutVersion = 1;
    // The panes' places when the frame opens: the top row as high as its views need where the waveform
    // keeps a quarter of the frame, else 200 like the bottom row; the information pane 400 wide at the
    // right of the harmonic lists.
    static constexpr int kPaneHeight = 200;
    static constexpr int kHeaderWidth = 400;
    // The top row grows to show this many rows of the value grid, and the vector view's diagrams.
    static constexpr int kTopPaneRows = 10;

    explicit CChildFrame(COndalisDoc* document, QWidget* parent = nullptr);
    ~CChildFrame() override;
    const char* GetRuntimeClassName() const { return "CChildFrame"; }

    COndalisDoc* GetDocument() const { return m_pDocument; }
    COndalisView* GetActiveView() const { return m_pView; }
    QDockWidget* GetPane(int paneId) const;
    static QString PaneTitle(int paneId);
    // The arrangement as saveState() gives it; what the "Ondalis" section may hold.
    QByteArray SaveLayout() const { return saveState(kLayoutVersion); }
    // The panes' default sizes, given once the frame has its real size (the layout of docks takes
    // sizes only then); an arrangement read from the "Ondalis" section keeps its own.
    void ApplyDefaultPaneSizes();

    // The pane views, each empty until its pane is first shown.
    CCursorPane* GetHarmonicListView() const { return m_pHarmonicList; }
    CCursorPane* GetVectorView() const { return m_pVectorView; }
    CCursorPane* GetAnalogValueView() const { return m_pAnalogValue; }
    CCursorPane* GetHeaderView() const { return m_pHeader; }
    CCursorPane* GetHarmonicValView() const { return m_pHarmonicVal; }
    CCursorPane* GetPowerSystemView() const { return m_pPowerSystem; }
    CCursorPane* GetImpedanceView() const { return m_pImpedance; }
    // View > Phasors by Phase Set: the vector view's diagrams one per phase set.
    bool IsPhasorsBySet() const { return m_bPhasorsBySet; }
    void SetPhasorsBySet(bool bySet);
    // Keeps the view of a pane (a view in the pane's window, or a stand-in), by pane id.
    void SetPaneView(int paneId, CCursorPane* view);
    // The view made in a pane's window the first time the pane was shown; null before.
    QWidget* GetPaneViewWidget(int paneId) const;
    // Refreshes after cursor 1 or 2 moved, in the panes' fixed order, skipping the empty ones.
    void RefreshPanesForCursor(int cursor);
    // The value pane's columns of one cursor, and the power-system pane, when they exist.
    void RefreshValueColumns(int cursor);
    // Every pane that shows channels laid out again (a channel renamed), then both cursors' values.
    void RebuildPanes();
    // Both cursors' values in every pane, cursor 1's first.
    void RefreshAllPanes();

    // Routing: the view first, then the document, then this frame.
    bool OnCmdMsg(int id);
    bool OnUpdateCmdUI(int id, CCmdUI& ui) const;
    // View > Phase Sets...: the document's sets and bays, changed when the dialog is accepted.
    void EditPhaseSets();
    // View > Add Calculated Row...: the rows chosen added, the others removed, their blocks computed aside.
    void EditCalculatedRows();
    // After the phase sets changed: every calculated row computed again, or removed with a message
    // where the sets no longer give its quantity.
    void RecomputeCalculatedRows();
    // The keyboard's cursor moves, enabled only while the waveform view has the focus.
    static bool IsCursorCommand(int id);
    bool IsViewFocused() const;

    // The frame's number among the frames of its document (1 for the first), for its title.
    void SetWindowNumber(int number);
    void UpdateFrameTitle();

    // Closes without asking to save (the document has been asked already).
    void CloseWithoutAsking();

signals:
    // The frame has agreed to close; it goes from the frame list before it is destroyed.
    void frameClosed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Both cursors' values, before the first pane reads them.
    void EvaluateCursorsOnce();
    void CreatePanes();
    void LoadLayout();
    // The height the top row's views need at the first layout.
    int TopPaneViewHeight() const;
    QDockWidget* MakePane(int paneId);
    void OnPaneVisible(int paneId);
    // Makes the pane's view unless it has one; it lives as long as the pane's window.
    void CreatePaneView(int paneId);
    void ShowPane(int paneId);
    void FocusNextPane(bool forward);
    // The calculated rows' missing blocks, with the document's phase sets.
    void StartCalculatedWorker();

    QPointer<COndalisDoc> m_pDocument;
    COndalisView* m_pView = nullptr;
    std::array<QDockWidget*, kPaneIds.size()> m_arrPanes{};
    // The views made in the panes, in the order of kPaneIds.
    std::array<QPointer<QWidget>, kPaneIds.size()> m_arrViews{};
    // Owned by the panes' windows; kept here as references.
    CCursorPane* m_pHarmonicList = nullptr;
    CCursorPane* m_pVectorView = nullptr;
    CCursorPane* m_pAnalogValue = nullptr;
    CCursorPane* m_pHeader = nullptr;
    CCursorPane* m_pHarmonicVal = nullptr;
    CCursorPane* m_pPowerSystem = nullptr;
    CCursorPane* m_pImpedance = nullptr;
    bool m_bPhasorsBySet = false;
    std::unique_ptr<CCalculatedWorker> m_pCalculated;
    int m_nWindowNumber = 0;
    bool m_bAskBeforeClose = true;
    bool m_bLayoutRestored = false;
    bool m_bCursorsEvaluated = false;
};
