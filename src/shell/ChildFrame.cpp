#include "shell/ChildFrame.h"

#include "shell/CmdUI.h"
#include "shell/CommandTable.h"
#include "shell/CursorPane.h"
#include "shell/Icons.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLayout>
#include <QMdiSubWindow>
#include <QAction>
#include <QSettings>
#include <QStyle>

#include <algorithm>

namespace {

int PaneOfCommand(int id)
{
    switch (id) {
    case cmd::kPaneAnalog: return CChildFrame::kPaneAnalog;
    case cmd::kPaneHarmonicList: return CChildFrame::kPaneHarmonicList;
    case cmd::kPaneVector: return CChildFrame::kPaneVector;
    case cmd::kPaneHeader: return CChildFrame::kPaneHeader;
    case cmd::kPaneHarmonicVal: return CChildFrame::kPaneHarmonicVal;
    default: return 0;
    }
}

}  // namespace

CChildFrame::CChildFrame(COndalisDoc* document, QWidget* parent) : QMainWindow(parent), m_pDocument(document)
{
    setObjectName(QStringLiteral("ChildFrame"));
    setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AnimatedDocks);
    setWindowIcon(CIcons::Document());
    m_pView = new COndalisView(document, this);
    setCentralWidget(m_pView);
    CreatePanes();
    LoadLayout();
    if (m_pDocument) {
        connect(m_pDocument, &COndalisDoc::pathChanged, this, &CChildFrame::UpdateFrameTitle);
        connect(m_pDocument, &COndalisDoc::closeFramesRequested, this, &CChildFrame::CloseWithoutAsking);
    }
    UpdateFrameTitle();
}

CChildFrame::~CChildFrame() = default;

QString CChildFrame::PaneTitle(int paneId)
{
    switch (paneId) {
    case kPaneAnalog: return QStringLiteral("Analog Value");
    case kPaneHarmonicList: return QStringLiteral("Harmonic List(%)");
    case kPaneVector: return QStringLiteral("Vector");
    case kPaneHeader: return QStringLiteral("Protection Relay Inform.");
    case kPaneHarmonicVal: return QStringLiteral("Harmonic List(Magnitute & Phase)");
    default: return QString();
    }
}

QDockWidget* CChildFrame::MakePane(int paneId)
{
    auto* dock = new QDockWidget(PaneTitle(paneId), this);
    dock->setObjectName(QStringLiteral("Pane%1").arg(paneId));
    dock->setWindowIcon(CIcons::Pane(paneId));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // The pane's own view comes with the analysis panes; until then the place holds an empty one.
    auto* holder = new QWidget(dock);
    holder->setObjectName(QStringLiteral("PaneView%1").arg(paneId));
    holder->setFocusPolicy(Qt::StrongFocus);
    holder->setAutoFillBackground(true);
    dock->setWidget(holder);
    for (size_t i = 0; i < kPaneIds.size(); ++i)
        if (kPaneIds[i] == paneId)
            m_arrPanes[i] = dock;
    return dock;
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
    splitDockWidget(harmonicList, header, Qt::Horizontal);
    // Two pairs share one place each, as tabs.
    tabifyDockWidget(vector, analog);
    tabifyDockWidget(harmonicList, harmonicVal);
    analog->raise();
    harmonicVal->raise();
}

void CChildFrame::ApplyDefaultPaneSizes()
{
    if (m_bLayoutRestored)
        return;
    layout()->activate();
    // Heights first, then the bottom row's widths: the information pane keeps its 400 and the
    // harmonic lists take the rest of the row (the docks share out any difference from the row's
    // width in proportion, so the two add up to it). On a small screen the waveform keeps half the frame.
    const int height = std::min(kPaneHeight, this->height() / 4);
    resizeDocks({GetPane(kPaneAnalog), GetPane(kPaneHarmonicList)}, {height, height}, Qt::Vertical);
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const int header = std::min(kHeaderWidth, width() / 2);
    const int lists = std::max(1, width() - separator - header);
    resizeDocks({GetPane(kPaneHarmonicList), GetPane(kPaneHeader)}, {lists, header}, Qt::Horizontal);
    layout()->activate();
}

void CChildFrame::LoadLayout()
{
    // Read, never written: an arrangement put there by hand or by a later version.
    QSettings settings(QStringLiteral("Halvorn Vuduvode Inc"), QStringLiteral("Ondalis"));
    const QByteArray layout = settings.value(QStringLiteral("Ondalis/Layout")).toByteArray();
    if (!layout.isEmpty())
        m_bLayoutRestored = restoreState(layout, kLayoutVersion);
}

void CChildFrame::SetPaneView(int paneId, CCursorPane* view)
{
    switch (paneId) {
    case kPaneHarmonicList: m_pHarmonicList = view; break;
    case kPaneVector: m_pVectorView = view; break;
    case kPaneAnalog: m_pAnalogValue = view; break;
    case kPaneHeader: m_pHeader = view; break;
    case kPaneHarmonicVal: m_pHarmonicVal = view; break;
    default: break;
    }
}

void CChildFrame::RefreshValueColumns(int cursor)
{
    if (m_pAnalogValue != nullptr)
        m_pAnalogValue->UpdateCursorColumns(cursor);
}

void CChildFrame::RefreshPanesForCursor(int cursor)
{
    RefreshValueColumns(cursor);
    if (cursor != 1)
        return;
    if (m_pHarmonicList != nullptr)
        m_pHarmonicList->FillValues();
    if (m_pHarmonicVal != nullptr)
        m_pHarmonicVal->FillValues();
    if (m_pVectorView != nullptr)
        m_pVectorView->RefreshVectors();
}

QDockWidget* CChildFrame::GetPane(int paneId) const
{
    for (size_t i = 0; i < kPaneIds.size(); ++i)
        if (kPaneIds[i] == paneId)
            return m_arrPanes[i];
    return nullptr;
}

void CChildFrame::SetWindowNumber(int number)
{
    m_nWindowNumber = number;
    UpdateFrameTitle();
}

void CChildFrame::UpdateFrameTitle()
{
    QString title = m_pDocument ? m_pDocument->GetTitle() : QString();
    if (m_nWindowNumber > 0)
        title += QStringLiteral(":%1").arg(m_nWindowNumber);
    setWindowTitle(title);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowTitle(title);
}

void CChildFrame::CloseWithoutAsking()
{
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
    emit frameClosed();
}

void CChildFrame::ShowPane(int paneId)
{
    QDockWidget* pane = GetPane(paneId);
    if (pane == nullptr)
        return;
    pane->show();
    pane->raise();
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
    int current = 0;
    for (int i = 0; i < order.size(); ++i)
        if (order[i]->hasFocus() || order[i]->isAncestorOf(focusWidget()))
            current = i;
    const int next = (current + (forward ? 1 : order.size() - 1)) % order.size();
    order[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool CChildFrame::OnCmdMsg(int id)
{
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
        ui.Enable(m_pDocument != nullptr);
        return true;
    case cmd::kPaneAnalog:
    case cmd::kPaneHarmonicList:
    case cmd::kPaneVector:
    case cmd::kPaneHeader:
    case cmd::kPaneHarmonicVal:
    case cmd::kPaneCloseAll:
    case cmd::kNextPane:
    case cmd::kPrevPane:
        ui.Enable();
        return true;
    default:
        return false;
    }
}
