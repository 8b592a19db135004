/*
 * Frames one view of a document, with the waveform view in the centre, dockable panes round it,
 * and the commands and calculated rows that belong to them. A pane starts as an empty holder and
 * gets its view when first shown, after the cursors have been evaluated once; cursor moves then
 * refresh only the views made so far. Commands are offered to the waveform view first, then
 * handled for the document, then for the panes. When the phase sets change, the worker is stopped
 * before the calculated rows are removed, added again and computed anew.
 */
#include "shell/ChildFrame.h"

#include "panes/VectorDiagrams.h"
#include "model/AnalogObj.h"
#include "record/CursorAnalysis.h"

#include "shell/CmdUI.h"
#include "shell/CommandTable.h"
#include "shell/CursorPane.h"
#include "shell/Icons.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/PaneADVal.h"
#include "shell/PaneHarmonicList.h"
#include "shell/PaneHarmonicVal.h"
#include "shell/PaneHeader.h"
#include "shell/PaneImpedance.h"
#include "shell/PanePowerSystem.h"
#include "shell/PaneSummary.h"
#include "shell/PhaseSetsDlg.h"
#include "shell/CalculatedRowDlg.h"
#include "shell/CalculatedWorker.h"
#include "model/CalculatedObj.h"
#include "view/CalculatedRows.h"
#include "shell/PaneVectorView.h"
#include "shell/RecordCheckDlg.h"
#include "shell/SpreadSheet.h"
#include "view/RowFinder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QShortcut>
#include <QMessageBox>
#include <QLayout>
#include <QMdiSubWindow>
#include <QAction>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Returns 0 for a command that shows no pane. OnCmdMsg tests the result as a condition, so 0
// cannot serve as a pane's id.
int PaneOfCommand(int id)
{
    switch (id) {
    case cmd::kPaneAnalog: return CChildFrame::kPaneAnalog;
    case cmd::kPaneHarmonicList: return CChildFrame::kPaneHarmonicList;
    case cmd::kPaneVector: return CChildFrame::kPaneVector;
    case cmd::kPaneHeader: return CChildFrame::kPaneHeader;
    case cmd::kPaneHarmonicVal: return CChildFrame::kPaneHarmonicVal;
    case cmd::kPanePowerSystem: return CChildFrame::kPanePowerSystem;
    case cmd::kPaneSummary: return CChildFrame::kPaneSummary;
    case cmd::kPaneImpedance: return CChildFrame::kPaneImpedance;
    default: return 0;
    }
}

// The pane's place in kPaneIds, or -1.
int PaneIndex(int paneId)
{
    const auto it = std::find(CChildFrame::kPaneIds.begin(), CChildFrame::kPaneIds.end(), paneId);
    return it == CChildFrame::kPaneIds.end() ? -1 : static_cast<int>(it - CChildFrame::kPaneIds.begin());
}

// Both members of the pair point to the same new object. The conversions to widget and to cursor
// pane are made here, where the concrete type is known, so that the caller needs no casts.
template <class TView>
std::pair<QWidget*, CCursorPane*> MakeView(COndalisDoc* document, QWidget* parent)
{
    auto* view = new TView(document, parent);
    return {view, view};
}

}  // namespace

CChildFrame::CChildFrame(COndalisDoc* document, QWidget* parent) : QMainWindow(parent), m_pDocument(document)
{
    setObjectName(QStringLiteral("ChildFrame"));
    setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AnimatedDocks);
    setWindowIcon(CIcons::Document());
    m_pView = new COndalisView(document, this);
    setCentralWidget(m_pView);
    // The panes must exist before LoadLayout, because restoreState finds the docks by their object
    // names.
    CreatePanes();
    LoadLayout();
    if (m_pDocument) {
        connect(m_pDocument, &COndalisDoc::pathChanged, this, &CChildFrame::UpdateFrameTitle);
        connect(m_pDocument, &COndalisDoc::closeFramesRequested, this, &CChildFrame::CloseWithoutAsking);
        connect(m_pDocument, &COndalisDoc::powerSystemChanged, this, &CChildFrame::RecomputeCalculatedRows);
    }
    UpdateFrameTitle();
}

// The worker stops before the document, which outlives its frames, lets its record go.
CChildFrame::~CChildFrame() = default;

QString CChildFrame::PaneTitle(int paneId)
{
    switch (paneId) {
    case kPaneAnalog: return QStringLiteral("Analog Value");
    case kPaneHarmonicList: return QStringLiteral("Harmonic List(%)");
    case kPaneVector: return QStringLiteral("Vector");
    case kPaneHeader: return QStringLiteral("Protection Relay Inform.");
    case kPaneHarmonicVal: return QStringLiteral("Harmonic List(Magnitute & Phase)");
    case kPanePowerSystem: return QStringLiteral("Power System");
    case kPaneSummary: return QStringLiteral("Summary");
    case kPaneImpedance: return QStringLiteral("Impedance");
    default: return QString();
    }
}

QDockWidget* CChildFrame::MakePane(int paneId)
{
    auto* dock = new QDockWidget(PaneTitle(paneId), this);
    // This name is the key under which a saved layout knows the dock, so a change to it or to the
    // pane's id makes older arrangements miss the pane.
    dock->setObjectName(QStringLiteral("Pane%1").arg(paneId));
    dock->setWindowIcon(CIcons::Pane(paneId));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // The place holds an empty window until the pane is first shown; its view then fills it.
    auto* holder = new QWidget(dock);
    holder->setObjectName(QStringLiteral("PaneView%1").arg(paneId));
    holder->setFocusPolicy(Qt::StrongFocus);
    holder->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    dock->setWidget(holder);
    // Esc in a pane gives the keyboard back to the diagrams; the pane keeps its other keys.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), dock, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_pView != nullptr)
            m_pView->setFocus(Qt::ShortcutFocusReason);
    });
    // The id must be one of kPaneIds: for another one PaneIndex gives -1, which is no place in the
    // array.
    m_arrPanes[static_cast<size_t>(PaneIndex(paneId))] = dock;
    // Shown, or its tab brought to the front.
    connect(dock, &QDockWidget::visibilityChanged, this, [this, paneId](bool visible) {
        if (visible)
            OnPaneVisible(paneId);
    });
    return dock;
}

void CChildFrame::OnPaneVisible(int paneId)
{
    // The frame is first shown before the waveform view places the cursors, which happens right after;
    // a pane made then would show the values at the wrong samples.
    if (m_pView != nullptr && !m_pView->IsInitialUpdateDone()) {
        // The pane is looked up and tested again when the timer fires, since it may have been
        // hidden by then. The frame is the timer's context, so nothing runs once the frame is
        // gone.
        QTimer::singleShot(0, this, [this, paneId] {
            const QDockWidget* pane = GetPane(paneId);
            if (pane != nullptr && pane->isVisible())
                CreatePaneView(paneId);
        });
        return;
    }
    CreatePaneView(paneId);
}

void CChildFrame::CreatePaneView(int paneId)
{
    const int index = PaneIndex(paneId);
    // A pane that has its view is left as it is, so ShowPane and the visibility signal can both
    // call this for one showing.
    if (index < 0 || m_arrViews[static_cast<size_t>(index)] || m_arrPanes[static_cast<size_t>(index)] == nullptr)
        return;
    QWidget* holder = m_arrPanes[static_cast<size_t>(index)]->widget();
    COndalisDoc* document = m_pDocument.data();
    EvaluateCursorsOnce();
    std::pair<QWidget*, CCursorPane*> view;
    switch (paneId) {
    case kPaneAnalog: view = MakeView<CPaneADVal>(document, holder); break;
    case kPaneHarmonicList: view = MakeView<CPaneHarmonicList>(document, holder); break;
    case kPaneVector: view = MakeView<CPaneVectorView>(document, holder); break;
    case kPaneHeader: view = MakeView<CPaneHeader>(document, holder); break;
    case kPaneHarmonicVal: view = MakeView<CPaneHarmonicVal>(document, holder); break;
    case kPanePowerSystem: view = MakeView<CPanePowerSystem>(document, holder); break;
    case kPaneSummary: view = MakeView<CPaneSummary>(document, holder); break;
    case kPaneImpedance: view = MakeView<CPaneImpedance>(document, holder); break;
    default: return;
    }
    // The choice may have been made before this view existed, so a new view takes it from the
    // frame.
    if (auto* vector = qobject_cast<CPaneVectorView*>(view.first))
        vector->SetBySet(m_bPhasorsBySet);
    // A click on a channel's value brings the row that holds the channel into sight in the
    // waveform view; a channel that no row holds does nothing.
    if (auto* values = qobject_cast<CPaneADVal*>(view.first))
        connect(values, &CPaneADVal::channelClicked, this, [this](CObj* channel) {
            if (m_pView != nullptr && m_pDocument)
                if (CObjectEx* row = CRowFinder::RowOf(m_pDocument->Record(), *channel))
                    m_pView->ShowRow(*row);
        });
    holder->layout()->addWidget(view.first);
    // ShowPane and FocusNextPane set the focus on the holder, and the proxy passes it on to the
    // view.
    holder->setFocusProxy(view.first);
    view.first->show();
    m_arrViews[static_cast<size_t>(index)] = view.first;
    SetPaneView(paneId, view.second);
}

void CChildFrame::EvaluateCursorsOnce()
{
    // The panes read the channels' values; the cursors' moves evaluate them after this.
    if (m_bCursorsEvaluated || !m_pDocument)
        return;
    // The first view made brings the evaluation about for both cursors, and the views after it
    // find it done. A cursor is evaluated on the spot only where AnalyseCursorLater returns false.
    m_bCursorsEvaluated = true;
    for (const int cursor : {1, 2})
        if (!m_pDocument->AnalyseCursorLater(cursor))
            CCursorAnalysis::Evaluate(m_pDocument->Record(), cursor);
}

// Null for an unknown id, and also for a pane whose view has not been made yet.
QWidget* CChildFrame::GetPaneViewWidget(int paneId) const
{
    const int index = PaneIndex(paneId);
    return index < 0 ? nullptr : m_arrViews[static_cast<size_t>(index)].data();
}

void CChildFrame::CreatePanes()
{
    QDockWidget* analog = MakePane(kPaneAnalog);
    QDockWidget* vector = MakePane(kPaneVector);
    QDockWidget* harmonicList = MakePane(kPaneHarmonicList);
    QDockWidget* harmonicVal = MakePane(kPaneHarmonicVal);
    QDockWidget* header = MakePane(kPaneHeader);
    addDockWidget(Qt::TopDockWidgetArea, analog);
    addDockWidget(Qt::TopDockWidgetArea, vector);
    addDockWidget(Qt::BottomDockWidgetArea, harmonicList);
    addDockWidget(Qt::BottomDockWidgetArea, harmonicVal);
    // The split comes before the tabs: splitting a dock that is already tabbed would add the
    // second one as a further tab, not beside it.
    splitDockWidget(harmonicList, header, Qt::Horizontal);
    // Two pairs share one place each, as tabs.
    tabifyDockWidget(vector, analog);
    tabifyDockWidget(harmonicList, harmonicVal);
    QDockWidget* powerSystem = MakePane(kPanePowerSystem);
    addDockWidget(Qt::TopDockWidgetArea, powerSystem);
    tabifyDockWidget(vector, powerSystem);
    QDockWidget* summary = MakePane(kPaneSummary);
    addDockWidget(Qt::TopDockWidgetArea, summary);
    tabifyDockWidget(vector, summary);
    QDockWidget* impedance = MakePane(kPaneImpedance);
    addDockWidget(Qt::TopDockWidgetArea, impedance);
    tabifyDockWidget(vector, impedance);
    // The tab in front is the one reported as visible, so these two calls also decide which of the
    // tabbed panes get their views first.
    analog->raise();
    harmonicVal->raise();
}

void CChildFrame::ApplyDefaultPaneSizes()
{
    // A restored arrangement keeps its own sizes.
    if (m_bLayoutRestored)
        return;
    // The layout is activated before the first measurement and after each resize, because the next
    // step reads or divides the sizes that result from the one before.
    layout()->activate();
    // Heights first, then the bottom row's widths: the information pane keeps its 400 and the
    // harmonic lists take the rest of the row (the docks share out any difference from the row's
    // width in proportion, so the two add up to it). On a small screen the waveform keeps half the frame.
    const int row = std::min(kPaneHeight, this->height() / 4);
    QDockWidget* top = GetPane(kPaneAnalog);
    resizeDocks({top, GetPane(kPaneHarmonicList)}, {row, row}, Qt::Vertical);
    layout()->activate();
    // The top row grows by what its views lack, measured in place: its title and tab bar take their share.
    const int grown = row + TopPaneViewHeight() - top->widget()->height();
    // The top row grows only if the waveform is left a quarter of the frame. Take a frame 800 high
    // with rows of 200: a view that lacks 60 gives 260, and 800 - 260 - 200 = 340 is enough. One
    // that lacks 250 gives 450, which leaves 150, less than 200, so the row stays at 200.
    if (grown > row && this->height() - grown - row >= this->height() / 4) {
        resizeDocks({top, GetPane(kPaneHarmonicList)}, {grown, row}, Qt::Vertical);
        layout()->activate();
    }
    // For a frame 1000 wide and a separator of 4, the information pane gets 400 and the lists 596.
    // At a width of 600 the pane is held to half, 300, and the lists get 296. The lower bound of 1
    // is there because resizeDocks takes only positive sizes.
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const int header = std::min(kHeaderWidth, width() / 2);
    const int lists = std::max(1, width() - separator - header);
    resizeDocks({GetPane(kPaneHarmonicList), GetPane(kPaneHeader)}, {lists, header}, Qt::Horizontal);
    layout()->activate();
}

int CChildFrame::TopPaneViewHeight() const
{
    // The value grid's headings on two lines and ten rows, and the vector view's diagrams whole, each
    // over its scroll bar and inside its frame.
    const int line = fontMetrics().height();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int frames = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // Each row is a line of text and its padding, and the heading is two lines with one padding.
    // If a line is 16 high and the padding 4, ten rows take 200 and the heading 36, together 236.
    const int grid = kTopPaneRows * (line + CSpreadSheet::kRowPadding) + 2 * line + CSpreadSheet::kRowPadding;
    const int vectors = 2 * (CVectorDiagrams::kRadius + CVectorDiagrams::kScrollExtra);
    // The grid and the diagrams are tabs in one place, so the taller of the two sets the height
    // for both.
    return std::max(grid, vectors) + bar + frames;
}

void CChildFrame::LoadLayout()
{
    // Read, never written: an arrangement put there by hand or by a later version.
    QSettings settings(QStringLiteral("Halvorn Vuduvode Inc"), QStringLiteral("Ondalis"));
    const QByteArray layout = settings.value(QStringLiteral("Ondalis/Layout")).toByteArray();
    // A layout saved under another version number makes restoreState return false, and
    // ApplyDefaultPaneSizes then sets the sizes as if nothing had been saved.
    if (!layout.isEmpty())
        m_bLayoutRestored = restoreState(layout, kLayoutVersion);
}

// Keeps the pointers through which the refresh methods reach the panes. The summary pane has none
// and falls to the default, so the frame's cursor and rebuild calls do not go to it.
void CChildFrame::SetPaneView(int paneId, CCursorPane* view)
{
    switch (paneId) {
    case kPaneHarmonicList: m_pHarmonicList = view; break;
    case kPaneVector: m_pVectorView = view; break;
    case kPaneAnalog: m_pAnalogValue = view; break;
    case kPaneHeader: m_pHeader = view; break;
    case kPaneHarmonicVal: m_pHarmonicVal = view; break;
    case kPanePowerSystem: m_pPowerSystem = view; break;
    case kPaneImpedance: m_pImpedance = view; break;
    default: break;
    }
}

// Only the analog pane is told which cursor moved; the power system and impedance panes are
// refreshed in the same way for either. A null pointer here means that the pane's view has not
// been made.
void CChildFrame::RefreshValueColumns(int cursor)
{
    if (m_pAnalogValue != nullptr)
        m_pAnalogValue->UpdateCursorColumns(cursor);
    if (m_pPowerSystem != nullptr)
        m_pPowerSystem->RefreshPowerSystem();
    if (m_pImpedance != nullptr)
        m_pImpedance->RefreshPowerSystem();
}

void CChildFrame::RefreshPanesForCursor(int cursor)
{
    RefreshValueColumns(cursor);
    // The harmonic lists and the vector view follow cursor 1 alone, so a move of cursor 2 ends
    // here and spares their work.
    if (cursor != 1)
        return;
    if (m_pHarmonicList != nullptr)
        m_pHarmonicList->FillValues();
    if (m_pHarmonicVal != nullptr)
        m_pHarmonicVal->FillValues();
    if (m_pVectorView != nullptr)
        m_pVectorView->RefreshVectors();
}

// The refresh for both cursors comes after the rebuilding. It also reaches the impedance pane,
// which is not in the list of those rebuilt.
void CChildFrame::RebuildPanes()
{
    for (CCursorPane* pane : {m_pAnalogValue, m_pHarmonicList, m_pHarmonicVal, m_pVectorView, m_pPowerSystem})
        if (pane != nullptr)
            pane->Rebuild();
    RefreshAllPanes();
}

void CChildFrame::RefreshAllPanes()
{
    RefreshPanesForCursor(1);
    RefreshPanesForCursor(2);
}

QDockWidget* CChildFrame::GetPane(int paneId) const
{
    const int index = PaneIndex(paneId);
    return index < 0 ? nullptr : m_arrPanes[static_cast<size_t>(index)];
}

void CChildFrame::SetWindowNumber(int number)
{
    m_nWindowNumber = number;
    UpdateFrameTitle();
}

void CChildFrame::UpdateFrameTitle()
{
    QString title = m_pDocument ? m_pDocument->GetTitle() : QString();
    // A number above 0 marks one of several windows: a document titled "A" becomes "A:2" in window
    // 2. With 0 the title stands alone.
    if (m_nWindowNumber > 0)
        title += QStringLiteral(":%1").arg(m_nWindowNumber);
    setWindowTitle(title);
    // The sub-window has a title of its own. A frame not yet placed in one sets only its own title
    // here.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowTitle(title);
}

void CChildFrame::CloseWithoutAsking()
{
    // The flag is cleared first, because close() runs closeEvent before it returns.
    m_bAskBeforeClose = false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The last frame of a document asks whether to save it.
    if (m_bAskBeforeClose && m_pDocument && m_pDocument->Views().size() <= 1 && !m_pDocument->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
    // The view goes with the frame's deletion, later; the document counts it out now, so that closing
    // its last other frame at once still asks to save.
    if (m_pDocument && m_pView != nullptr)
        m_pDocument->RemoveView(m_pView);
    // Emitted after the view has been counted out, so a receiver finds the document's views
    // without this one.
    emit frameClosed();
}

void CChildFrame::ShowPane(int paneId)
{
    QDockWidget* pane = GetPane(paneId);
    if (pane == nullptr)
        return;
    pane->show();
    pane->raise();
    // Called directly, not left to the visibility signal, which may put the work off. The view
    // thus exists on return, when SetPhasorsBySet looks it up.
    CreatePaneView(paneId);
    if (pane->widget() != nullptr)
        pane->widget()->setFocus();
}

void CChildFrame::FocusNextPane(bool forward)
{
    QList<QWidget*> order{m_pView};
    for (int id : kPaneIds) {
        QDockWidget* pane = GetPane(id);
        if (pane != nullptr && pane->isVisible() && pane->widget() != nullptr)
            order.append(pane->widget());
    }
    // If the focus is in none of the listed widgets, the waveform view counts as the current one.
    int current = 0;
    for (int i = 0; i < order.size(); ++i)
        if (order[i]->hasFocus() || order[i]->isAncestorOf(focusWidget()))
            current = i;
    // Adding the size less one steps back without going negative: with four entries, back from 0
    // is 3 % 4 = 3, and forward from 3 is 4 % 4 = 0.
    const int next = (current + (forward ? 1 : order.size() - 1)) % order.size();
    order[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool CChildFrame::OnCmdMsg(int id)
{
    // A command the view takes does not reach the cases below; false at the end tells the caller
    // that nobody here handled it.
    if (m_pView != nullptr && m_pView->OnCommand(id))
        return true;
    if (m_pDocument) {
        switch (id) {
        case cmd::kFileSave:
            m_pDocument->OnFileSave();
            return true;
        case cmd::kFileSaveAs:
            m_pDocument->OnFileSaveAs();
            return true;
        case cmd::kFileClose:
            m_pDocument->OnFileClose();
            return true;
        case cmd::kPhaseSets:
            EditPhaseSets();
            return true;
        case cmd::kAddCalculatedRow:
            EditCalculatedRows();
            return true;
        case cmd::kPhasorsBySet:
            SetPhasorsBySet(!m_bPhasorsBySet);
            return true;
        case cmd::kRecordCheck: {
            // Not blocking: the record stays usable beside the list.
            auto* dialog = new CRecordCheckDlg(*m_pDocument, this);
            // Shown without exec, the dialog outlives this call: it deletes itself when closed, or
            // goes with the frame, its parent.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
            return true;
        }
        default:
            break;
        }
    }
    if (const int pane = PaneOfCommand(id)) {
        ShowPane(pane);
        return true;
    }
    switch (id) {
    case cmd::kPaneCloseAll:
        // The action stays checked for a dock whose tab lies behind another, so those are closed
        // too and not only the ones in front.
        for (QDockWidget* pane : m_arrPanes)
            if (pane != nullptr && pane->toggleViewAction()->isChecked())
                pane->close();
        return true;
    case cmd::kNextPane:
    case cmd::kPrevPane:
        FocusNextPane(id == cmd::kNextPane);
        return true;
    default:
        return false;
    }
}

bool CChildFrame::IsCursorCommand(int id)
{
    return id == cmd::kCursorPrevSample || id == cmd::kCursorNextSample || id == cmd::kCursorPrevCycle ||
           id == cmd::kCursorNextCycle;
}

bool CChildFrame::IsViewFocused() const
{
    const QWidget* focus = QApplication::focusWidget();
    return m_pView != nullptr && focus != nullptr && (focus == m_pView || m_pView->isAncestorOf(focus));
}

// Asks the view first, as OnCmdMsg does; true means that the command's state has been set. A
// command added there needs its case here as well.
bool CChildFrame::OnUpdateCmdUI(int id, CCmdUI& ui) const
{
    if (m_pView != nullptr && m_pView->OnUpdateCommand(id, ui)) {
        // The arrow keys move a cursor from the waveform only; in a pane they keep their own use.
        if (IsCursorCommand(id) && !IsViewFocused())
            ui.Enable(false);
        return true;
    }
    switch (id) {
    case cmd::kFileSave:
    case cmd::kFileSaveAs:
    case cmd::kFileClose:
    case cmd::kRecordCheck:
    case cmd::kPhaseSets:
    case cmd::kAddCalculatedRow:
        ui.Enable(m_pDocument != nullptr);
        return true;
    case cmd::kPhasorsBySet:
        ui.Enable(m_pDocument != nullptr);
        ui.SetCheck(m_bPhasorsBySet);
        return true;
    case cmd::kPaneAnalog:
    case cmd::kPaneHarmonicList:
    case cmd::kPaneVector:
    case cmd::kPaneHeader:
    case cmd::kPaneHarmonicVal:
    case cmd::kPanePowerSystem:
    case cmd::kPaneSummary:
    case cmd::kPaneImpedance:
    case cmd::kPaneCloseAll:
    case cmd::kNextPane:
    case cmd::kPrevPane:
        ui.Enable();
        return true;
    default:
        return false;
    }
}

void CChildFrame::SetPhasorsBySet(bool bySet)
{
    // Set before ShowPane, because a view made there takes its mode from this flag; a view that
    // already exists gets it from the call below.
    m_bPhasorsBySet = bySet;
    ShowPane(kPaneVector);
    if (auto* vector = qobject_cast<CPaneVectorView*>(GetPaneViewWidget(kPaneVector)))
        vector->SetBySet(bySet);
}

void CChildFrame::EditPhaseSets()
{
    if (!m_pDocument)
        return;
    CPhaseSetsDlg dialog(m_pDocument->Record(), m_pDocument->PowerSystem(), m_pDocument->FoundPowerSystem(), this);
    // The calculated rows are not touched here: RecomputeCalculatedRows is connected to the
    // document's powerSystemChanged signal.
    if (dialog.exec() == QDialog::Accepted)
        m_pDocument->SetPowerSystem(dialog.System());
}

// Changes only what differs between the rows and the ticks. With rows A and B shown and A and C
// ticked, B is removed, C is added, and A stays with the blocks it has.
void CChildFrame::EditCalculatedRows()
{
    if (!m_pDocument || m_pView == nullptr)
        return;
    CComtradeAssay& record = m_pDocument->Record();
    const CPowerSystem& system = m_pDocument->PowerSystem();
    std::vector<std::string> offered;
    for (const CCalculatedQuantity& quantity : CCalculatedQuantity::Offered(system))
        offered.push_back(quantity.Name());
    std::vector<std::string> shown;
    for (const CCalculatedObj* row : CCalculatedRows::Rows(record))
        shown.push_back(row->GetName());
    CCalculatedRowDlg dialog(offered, shown, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::vector<std::string> checked = dialog.Checked();
    for (CCalculatedObj* row : CCalculatedRows::Rows(record))
        if (std::find(checked.begin(), checked.end(), row->GetName()) == checked.end())
            CCalculatedRows::Remove(record, *row);
    for (const std::string& name : checked) {
        std::string why;
        const std::optional<CCalculatedQuantity> quantity = CCalculatedQuantity::Parse(name, system);
        // A row already there is kept. A null result from Add is a refusal with its reason in why;
        // it is reported, and the next name is still tried.
        if (quantity && CCalculatedRows::Find(record, name) == nullptr && CCalculatedRows::Add(record, system, *quantity, why) == nullptr)
            QMessageBox::warning(this, QStringLiteral("Add Calculated Row"), QString::fromStdString(name + ": " + why));
    }
    m_pView->Relayout(0, true);
    m_pDocument->UpdateAllViews(m_pView);
    // The worker plans only missing blocks, so it starts after the rows are added, and kept rows
    // are not computed again.
    StartCalculatedWorker();
}

// The document must exist, as both callers check. The worker is made at the first need and kept
// for later batches until the phase sets change.
void CChildFrame::StartCalculatedWorker()
{
    if (m_pCalculated == nullptr) {
        m_pCalculated = std::make_unique<CCalculatedWorker>(m_pDocument->Record());
        connect(m_pCalculated.get(), &CCalculatedWorker::blocksReady, this, [this] {
            if (m_pDocument)
                m_pDocument->UpdateAllViews(nullptr);
        });
    }
    m_pCalculated->Start(m_pDocument->PowerSystem());
}

void CChildFrame::RecomputeCalculatedRows()
{
    // What this frame's worker computes belongs to the sets before; it goes before the rows do.
    m_pCalculated.reset();
    if (!m_pDocument || m_pView == nullptr)
        return;
    CComtradeAssay& record = m_pDocument->Record();
    std::vector<std::string> names;
    // The names are copied because RemoveAll takes the rows away, and the names are what the new
    // ones are parsed from.
    for (const CCalculatedObj* row : CCalculatedRows::Rows(record))
        names.push_back(row->GetName());
    if (names.empty())
        return;
    // Rows whose names still parse go as well, since their blocks were computed with the former
    // sets.
    CCalculatedRows::RemoveAll(record);
    const CPowerSystem& system = m_pDocument->PowerSystem();
    QStringList removed;
    for (const std::string& name : names) {
        // This text is the reason given when the name no longer parses; when Add refuses, its own
        // reason is to take the text's place.
        std::string why = "the phase sets have no such quantity now";
        const std::optional<CCalculatedQuantity> quantity = CCalculatedQuantity::Parse(name, system);
        if (!quantity || CCalculatedRows::Add(record, system, *quantity, why) == nullptr)
            removed << QString::fromStdString(name + ": " + why);
    }
    m_pView->Relayout(0, true);
    m_pDocument->UpdateAllViews(nullptr);
    if (!CCalculatedRows::Rows(record).empty())
        StartCalculatedWorker();
    // After the other frames have followed the sets too: a message box's own loop would let their
    // workers' old blocks in meanwhile.
    if (!removed.isEmpty())
        QTimer::singleShot(0, this, [this, removed] {
            // The list is captured by value, because the timer fires after this method has
            // returned.
            QMessageBox::information(this, QStringLiteral("Phase Sets"),
                                     QStringLiteral("Calculated rows removed:\n") + removed.join(QLatin1Char('\n')));
        });
}
