// The Impedance pane and View > Phasors by Phase Set on a record of the two-source model, as a user
// works them: the pane follows the cursors, zooms with the wheel, pans with a drag and writes its
// picture; the vector view switches to one diagram per phase set and back.
#include "ShellTestSupport.h"

#include "cli/ModelRecord.h"
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "shell/ChildFrame.h"
#include "shell/CmdUI.h"
#include "shell/CommandTable.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/PaneImpedance.h"
#include "shell/PaneVectorView.h"
#include "shell/ViewExport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <cmath>

namespace {

// Works the impedance pane and the phasor view on a generated fault record, sending mouse and
// wheel events straight to the canvas. OpenModel comes first in a test, as it sets the document
// and frame the other helpers use; ShowPane then opens the pane and waits until a trace has been
// computed. The tests compare the pane's trace and diagram with the record's cursors and with
// positions converted from pixels, and read written pictures back from disk.
class ImpedancePaneTest : public CShellTest {
protected:
    void TearDown() override
    {
        CViewExport::s_fnAskPicture = m_askPicture;
        CShellTest::TearDown();
    }
    void OpenModel()
    {
        // The record gets a subfolder of its own, apart from the pictures the tests write to the
        // folder above.
        QDir(Path(QString())).mkpath(QStringLiteral("a"));
        CGenerateSettings settings;
        // 4000 samples a second at 50 Hz make 80 samples per cycle.
        settings.m_dRate = 4000.0;
        settings.m_nLineFreq = 50;
        CFaultModelSettings model;
        model.m_strFault = "AG";
        model.m_dPlace = 0.4;
        ASSERT_TRUE(CModelRecord(settings, model).WriteFiles(QFile::encodeName(Path(QStringLiteral("a/m"))).toStdString()));
        m_pDoc = Open(Path(QStringLiteral("a/m.cfg")));
        ASSERT_NE(m_pDoc, nullptr);
        m_pFrame = ActiveChild();
    }
    CPaneImpedance* ShowPane()
    {
        Command(cmd::kPaneImpedance);
        // The null test comes first because the pane's widget may not exist yet. EXPECT is used
        // since a fatal assertion cannot stand in a function that returns a value; callers check
        // the pointer instead.
        EXPECT_TRUE(WaitUntil([&] { return Pane() != nullptr && !Pane()->IsComputing() && !Pane()->Trace().IsEmpty(); }));
        return Pane();
    }
    CPaneImpedance* Pane() const
    {
        // Gives null both when there is no widget yet and when it is of another type.
        return qobject_cast<CPaneImpedance*>(m_pFrame->GetPaneViewWidget(CChildFrame::kPaneImpedance));
    }
    int CursorSample(int cursor) const { return m_pDoc->Record().AnalogChannels().front()->GetCursorSample(cursor); }
    // Qt tells the button that caused the event from the buttons held after it: a move has no
    // causing button but the left one held, a release has the left one as cause and none held.
    // sendEvent delivers before it returns, so the event can live on the stack.
    void Mouse(QWidget* canvas, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), canvas->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    }

    decltype(CViewExport::s_fnAskPicture) m_askPicture = CViewExport::s_fnAskPicture;
    COndalisDoc* m_pDoc = nullptr;
    CChildFrame* m_pFrame = nullptr;
};

}  // namespace

TEST_F(ImpedancePaneTest, FollowsTheCursorsZoomsWithTheWheelAndPansWithADrag)
{
    OpenModel();
    CPaneImpedance* pane = ShowPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->BayBox()->count(), 1);
    EXPECT_EQ(pane->Trace().Request().cursor1, CursorSample(1));
    EXPECT_EQ(pane->Trace().Request().cursor2, CursorSample(2));

    // A cursor move measures the span again, in the background when it is long.
    ActiveView()->OnCommand(cmd::kCursorNextCycle);
    // Not computing alone could be true before the new measurement has begun, so the trace must
    // also carry both new cursor places.
    ASSERT_TRUE(WaitUntil([&] { return !pane->IsComputing() && pane->Trace().Request().cursor1 == CursorSample(1) &&
                                       pane->Trace().Request().cursor2 == CursorSample(2); }));
    // The span includes its end, the later of the two cursors, whichever number that one has.
    EXPECT_EQ(pane->Trace().Samples().back(), std::max(CursorSample(1), CursorSample(2)));

    QWidget* canvas = pane->Canvas();
    // A point off the centre, so a zoom about the middle of the canvas would shift the ohms under
    // the pointer and fail.
    const QPoint at(canvas->width() / 3, canvas->height() / 3);
    const double scale = pane->Diagram().Scale();
    // Pixels become tenths of a millimetre, 254 to the inch, with y turned to grow upwards: at 96
    // dpi the pixel (96, 96) becomes (254, -254).
    const std::complex<double> under = pane->Diagram().ToOhms(
        {static_cast<int>(std::lround(at.x() * 254.0 / canvas->logicalDpiX())),
         static_cast<int>(std::lround(-at.y() * 254.0 / canvas->logicalDpiY()))});
    // An angle of 120 is one notch of an ordinary wheel.
    QWheelEvent wheel(QPointF(at), canvas->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &wheel);
    EXPECT_NEAR(pane->Diagram().Scale(), scale * CPaneImpedance::kWheelZoom, 1e-9 * scale);
    const std::complex<double> still = pane->Diagram().ToOhms(
        {static_cast<int>(std::lround(at.x() * 254.0 / canvas->logicalDpiX())),
         static_cast<int>(std::lround(-at.y() * 254.0 / canvas->logicalDpiY()))});
    // The allowance is two logical units expressed in ohms at the new scale, since the pointer's
    // place was rounded to whole units.
    EXPECT_LT(std::abs(still - under), 2.0 / pane->Diagram().Scale());

    // A drag takes the ohms under the press to the release; meanwhile the kept picture is shown.
    pane->RedrawPicture();
    // Taken before the drag, as the same ohms map to another place afterwards.
    const CPoint press = pane->Diagram().ToLogical(under);
    Mouse(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseMove, at + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
    canvas->repaint();
    EXPECT_TRUE(pane->IsPictureCurrent()) << "no redraw during the drag";
    // The release lies further on than the move, so the shift has to reach the release point and
    // not stop at the last move.
    Mouse(canvas, QEvent::MouseButtonRelease, at + QPoint(60, 30), Qt::LeftButton, Qt::NoButton);
    const CPoint moved = pane->Diagram().ToLogical(under);
    // At 96 dpi, 60 pixels to the right are 158.75 units, and 30 pixels down are 79.375 units less
    // in y; the tolerance of 2 covers rounding.
    EXPECT_NEAR(moved.x - press.x, 60 * 254.0 / canvas->logicalDpiX(), 2);
    EXPECT_NEAR(moved.y - press.y, -30 * 254.0 / canvas->logicalDpiY(), 2);
    EXPECT_FALSE(pane->IsPictureCurrent());

    // The loop chosen in the pane is the one drawn over the others.
    pane->LoopBox()->setCurrentIndex(3);
    EXPECT_EQ(pane->ChosenLoop(), 3);
}

TEST_F(ImpedancePaneTest, ExportPictureWritesPngPdfAndSvgAndNeverTheOpenRecord)
{
    OpenModel();
    CPaneImpedance* pane = ShowPane();
    ASSERT_NE(pane, nullptr);
    const QString png = Path(QStringLiteral("rx.png"));
    CViewExport::s_fnAskPicture = [&](QWidget*, int) { return CViewExport::PictureChoice{png, 0}; };
    // click() runs the connected slots before it returns, so the picture can be loaded on the next
    // line.
    pane->findChild<QPushButton*>(QStringLiteral("ImpedanceExport"))->click();
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), pane->Canvas()->size());
    // Something besides white: the grid, the paths and the texts.
    int ink = 0;
    // Looks at every second pixel in both directions, a quarter of the picture; each comparison
    // adds 0 or 1.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 100);

    QString error;
    ASSERT_TRUE(pane->WritePicture(Path(QStringLiteral("rx.png")), 192, error)) << error.toStdString();
    // 192 is an absolute resolution, so exactly twice the width holds for a canvas at 96 dpi. The
    // same file name is used again, which also covers writing over an existing picture.
    EXPECT_EQ(QImage(png).width(), 2 * pane->Canvas()->width());
    for (const QString& name : {QStringLiteral("rx.pdf"), QStringLiteral("rx.svg")}) {
        ASSERT_TRUE(pane->WritePicture(Path(name), 0, error)) << error.toStdString();
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A PDF begins with its signature, while an SVG may have an XML declaration before the
        // root element, so that one is searched for.
        EXPECT_TRUE(name.endsWith("pdf") ? bytes.startsWith("%PDF") : bytes.contains("<svg")) << name.toStdString();
    }
    // The record's own file stays as it was.
    const QString cfg = Path(QStringLiteral("a/m.cfg"));
    QFile before(cfg);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray kept = before.readAll();
    // Closed before the attempt, so that the test's own open handle cannot be the reason the write
    // fails.
    before.close();
    EXPECT_FALSE(pane->WritePicture(cfg, 0, error));
    QFile after(cfg);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), kept);
}

TEST_F(ImpedancePaneTest, PhasorsByPhaseSetIsACheckableEntryThatSwitchesTheVectorView)
{
    OpenModel();
    CCmdUI ui;
    ASSERT_TRUE(m_pFrame->OnUpdateCmdUI(cmd::kPhasorsBySet, ui));
    EXPECT_TRUE(ui.m_bCheckable);
    EXPECT_FALSE(ui.m_bChecked);
    Command(cmd::kPhasorsBySet);
    // The test never opens the vector pane itself, so it waits for the widget before casting it.
    ASSERT_TRUE(WaitUntil([&] { return m_pFrame->GetPaneViewWidget(CChildFrame::kPaneVector) != nullptr; }));
    auto* vector = qobject_cast<CPaneVectorView*>(m_pFrame->GetPaneViewWidget(CChildFrame::kPaneVector));
    ASSERT_NE(vector, nullptr);
    EXPECT_TRUE(vector->IsBySet());
    // The model's voltage and current sets: three phases and three dashed sequences each.
    ASSERT_EQ(vector->Diagrams().GetCount(), 2);
    for (const CVectorDiagram& diagram : vector->Diagrams().GetDiagrams()) {
        ASSERT_EQ(diagram.GetCount(), 6);
        // Index 4 is the middle one of the three sequences, which follow the phases at 0 to 2.
        EXPECT_TRUE(diagram.GetAt(4).IsDashed());
        EXPECT_TRUE(diagram.HasLengths());
    }
    // A fresh object, so the check mark can only come from this query.
    CCmdUI checked;
    m_pFrame->OnUpdateCmdUI(cmd::kPhasorsBySet, checked);
    EXPECT_TRUE(checked.m_bChecked);
    // The same command switches back, and the first phasor is then a solid one again.
    Command(cmd::kPhasorsBySet);
    EXPECT_FALSE(vector->IsBySet());
    EXPECT_FALSE(vector->Diagrams().GetAt(0).GetAt(0).IsDashed());
}
