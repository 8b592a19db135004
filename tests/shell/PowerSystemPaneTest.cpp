// The Power System pane and View > Phase Sets... on a record of the two-source model, whose answers
// the generator writes beside it: what the pane shows at the cursors as a user moves them and switches
// the side, what Copy gives, and the dialog's edits kept per recorder in the viewer's settings.
#include "ShellTestSupport.h"

#include "cli/ModelRecord.h"
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/PanePowerSystem.h"
#include "shell/PhaseSetStore.h"
#include "shell/PhaseSetsDlg.h"
#include "shell/SpreadSheet.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using Json = nlohmann::json;

namespace {

class PowerSystemPaneTest : public CShellTest {
protected:
    // The model's AG fault at 40 % of the line written as BASE in its own folder; returns the .cfg path.
    QString WriteModel(const QString& folder, const std::string& fault = "AG")
    {
        QDir(Path(QString())).mkpath(folder);
        CGenerateSettings settings;
        settings.m_dRate = 4000.0;
        settings.m_nLineFreq = 50;
        CFaultModelSettings model;
        model.m_strFault = fault;
        model.m_dPlace = 0.4;
        const std::string base = QFile::encodeName(Path(folder + QStringLiteral("/m"))).toStdString();
        EXPECT_TRUE(CModelRecord(settings, model).WriteFiles(base));
        std::ifstream in(base + ".json");
        m_answers = Json::parse(in, nullptr, false);
        return Path(folder + QStringLiteral("/m.cfg"));
    }
    void OpenModel()
    {
        m_pDoc = Open(WriteModel(QStringLiteral("a")));
        ASSERT_NE(m_pDoc, nullptr);
        m_pFrame = ActiveChild();
        Command(cmd::kPanePowerSystem);
        ASSERT_TRUE(WaitUntil([&] { return Pane() != nullptr; }));
        // The dead-phase check needs the RMS scales, which follow the load in the background.
        ASSERT_TRUE(WaitUntil([&] { return m_pDoc->Record().IsMaxRmsReady(); }));
    }
    CPanePowerSystem* Pane() const
    {
        return qobject_cast<CPanePowerSystem*>(m_pFrame->GetPaneViewWidget(CChildFrame::kPanePowerSystem));
    }
    const CSpreadSheet& Sheet() const { return *Pane()->Sheet(); }
    CLineData ModelLine() const
    {
        const Json& l = m_answers["model"]["line"];
        return CLineData(l[0], l[1], l[2], l[3], l[4]);
    }
    // The found sets with the model's line on the bay, as the dialog would give them.
    void GiveLineData()
    {
        CPowerSystem system = m_pDoc->PowerSystem();
        system.FillLine(ModelLine());
        m_pDoc->SetPowerSystem(system);
    }

    int Row(const std::string& group, const std::string& quantity) const
    {
        for (int row = 1; row <= Sheet().GetMaxRows(); ++row)
            if (Sheet().GetText(1, row) == group && Sheet().GetText(2, row).rfind(quantity, 0) == 0)
                return row;
        ADD_FAILURE() << "no row " << group << " / " << quantity;
        return 0;
    }
    // A value cell in the plain unit, its k or M taken off; NaN when the cell holds no number.
    double Number(const std::string& group, const std::string& quantity, int col = 3) const
    {
        const int row = Row(group, quantity);
        const std::string unit = Sheet().GetText(col + 1, row);
        std::istringstream in(Sheet().GetText(col, row));
        double value = 0.0;
        if (!(in >> value))
            return NAN;
        return value * (unit.rfind('k', 0) == 0 && unit != "km" ? 1e3 : unit.rfind('M', 0) == 0 ? 1e6 : 1.0);
    }
    int CursorSample(int cursor) const { return m_pDoc->Record().AnalogChannels().front()->GetCursorSample(cursor); }
    // Moves a cursor by cycles while far, then by samples, as the arrow keys do, until it stands in [from, to].
    void MoveCursorInto(int cursor, int from, int to)
    {
        if (ActiveView()->Controller()->GetLastCursor() != cursor)
            NudgeWithTheMouse(cursor);
        for (int step = 0; step < 400 && (CursorSample(cursor) < from || CursorSample(cursor) > to); ++step) {
            const int at = CursorSample(cursor);
            const bool far = at < from - 80 || at > to + 80;
            ActiveView()->OnCommand(at < from ? (far ? cmd::kCursorNextCycle : cmd::kCursorNextSample)
                                              : (far ? cmd::kCursorPrevCycle : cmd::kCursorPrevSample));
        }
        ASSERT_GE(CursorSample(cursor), from);
        ASSERT_LE(CursorSample(cursor), to);
    }
    // A short drag of the cursor's line, which makes it the one the keys move.
    void NudgeWithTheMouse(int cursor)
    {
        COndalisView* view = ActiveView();
        const CAnalogObj* row = m_pDoc->Record().AnalogChannels().front();
        const int y = (row->GetPlotRect().top + row->GetPlotRect().bottom) / 2;
        const int x = cursor == 1 ? row->GetCursor1X() : row->GetCursor2X();
        auto send = [view, y](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int at) {
            const QPointF point(view->LogicalToDeviceX(at), view->LogicalToDeviceY(-y));
            QMouseEvent event(type, point, view->viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x);
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x + 4);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x + 4);
        ASSERT_EQ(view->Controller()->GetLastCursor(), cursor);
    }
    // Cursor 1 in the fault's steady state, cursor 2 on the load before it.
    void PlaceCursorsOnTheFault()
    {
        const Json& times = m_answers["times"];
        const int cycle = 80;
        // Where the frequency's windows, four cycles back, have left the inception, and before the breaker opens.
        MoveCursorInto(1, times["faultSample"].get<int>() + 4 * cycle, times["openSample"].get<int>() - 1);
        MoveCursorInto(2, cycle * 2, times["faultSample"].get<int>() - cycle);
    }
    // Runs the Phase Sets command; `edit` works on the dialog while it is up.
    void RunPhaseSets(const std::function<void(CPhaseSetsDlg&)>& edit)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CPhaseSetsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            edit(*dialog);
            ran = true;
            if (dialog->isVisible())
                dialog->reject();
        });
        Command(cmd::kPhaseSets);
        EXPECT_TRUE(ran);
    }

    Json m_answers;
    COndalisDoc* m_pDoc = nullptr;
    CChildFrame* m_pFrame = nullptr;
};

double Relative(double got, double want)
{
    return std::fabs(got - want) / std::fabs(want);
}

}  // namespace

TEST_F(PowerSystemPaneTest, ShowsTheModelAtTheCursorsAndFollowsTheirMovesAndTheSide)
{
    OpenModel();
    Command(cmd::kPrimary);
    GiveLineData();
    PlaceCursorsOnTheFault();
    const Json& fault = m_answers["fault"];
    const std::string voltage = "Line 1 V";
    const std::string bay = "Line 1";
    EXPECT_EQ(Sheet().GetText(3, Row(bay, "Fault type")), "AG") << CursorSample(1) << " " << CursorSample(2);
    EXPECT_LT(Relative(Number(voltage, "Positive sequence"), fault["voltage"]["positive"][0].get<double>()), 0.002);
    EXPECT_LT(Relative(Number(bay, "P"), fault["P"].get<double>()), 0.002);
    EXPECT_LT(Relative(Number(bay, "Q"), fault["Q"].get<double>()), 0.002);
    EXPECT_NEAR(Number(bay, "Location, reactance"), 0.4, 0.005);
    EXPECT_NEAR(Number(bay, "Location, Takagi"), 0.4, 0.005);
    EXPECT_NEAR(Number(bay, "Location, Takagi", 5), 40.0, 0.5);

    // The side switched: volts by the VT ratio, and the place unchanged.
    Command(cmd::kSecondary);
    const double vt = m_answers["model"]["ratios"]["voltage"].get<double>();
    EXPECT_LT(Relative(Number(voltage, "Positive sequence"), fault["voltage"]["positive"][0].get<double>() / vt), 0.002);
    EXPECT_EQ(Sheet().GetText(4, Row(voltage, "Positive sequence")), "V");
    EXPECT_NEAR(Number(bay, "Location, reactance"), 0.4, 0.005);

    // Cursor 2 moved past cursor 1 is no pre-fault sample any more; cursor 1 back on the load, no fault.
    MoveCursorInto(2, CursorSample(1) + 80, CursorSample(1) + 400);
    EXPECT_EQ(Sheet().GetText(3, Row(bay, "Location, Takagi")), "--");
    Command(cmd::kPrimary);
    MoveCursorInto(1, 160, m_answers["times"]["faultSample"].get<int>() - 80);
    EXPECT_EQ(Sheet().GetText(3, Row(bay, "Fault type")), "none");
    EXPECT_LT(Relative(Number(bay, "P"), m_answers["prefault"]["P"].get<double>()), 0.002);
}

TEST_F(PowerSystemPaneTest, CopyPutsTheWholeTableWithItsHeadingRowOnTheClipboard)
{
    OpenModel();
    Command(cmd::kPrimary);
    PlaceCursorsOnTheFault();
    CSpreadSheet& sheet = *Pane()->Sheet();
    sheet.setFocus();
    ASSERT_TRUE(WaitUntil([&] { return sheet.hasFocus(); }));
    QApplication::clipboard()->clear();
    QTest::keyClick(&sheet, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), sheet.GetMaxRows() + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Set / Bay\tQuantity\tValue\tUnit\tAngle / X / km\tUnit"));
    bool found = false;
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        EXPECT_EQ(fields.size(), 6) << line.toStdString();
        if (fields.size() == 6 && fields[0] == QStringLiteral("Line 1") && fields[1] == QStringLiteral("Q")) {
            found = true;
            EXPECT_EQ(fields[3], QStringLiteral("Mvar"));
            EXPECT_LT(Relative(fields[2].toDouble() * 1e6, m_answers["fault"]["Q"].get<double>()), 0.002);
        }
    }
    EXPECT_TRUE(found);
    // The cells carry their methods.
    EXPECT_NE(sheet.item(Row("Line 1 I", "Positive sequence") - 1, 2)->toolTip().indexOf(QStringLiteral("one-cycle DFT")), -1);
}

TEST_F(PowerSystemPaneTest, PhaseSetsDialogEditsAreKeptForTheRecorderAndNotForAnother)
{
    OpenModel();
    const CLineData line = ModelLine();
    RunPhaseSets([&](CPhaseSetsDlg& dialog) {
        QTableWidget* sets = dialog.SetsTable();
        QTableWidget* bays = dialog.BaysTable();
        ASSERT_EQ(sets->rowCount(), 2);
        ASSERT_EQ(bays->rowCount(), 1);
        // A set added and one of the found ones renamed; a wrong line refused with a reason.
        dialog.AddSet();
        sets->item(2, CPhaseSetsDlg::kSetName)->setText(QStringLiteral("Spare"));
        sets->item(0, CPhaseSetsDlg::kSetName)->setText(QStringLiteral("Bus V"));
        bays->item(0, CPhaseSetsDlg::kBayR1)->setText(QStringLiteral("eight"));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.ErrorLabel()->text().indexOf(QStringLiteral("line data")), -1);
        const double values[5] = {line.m_dR1, line.m_dX1, line.m_dR0, line.m_dX0, line.m_dKm};
        for (int k = 0; k < 5; ++k)
            bays->item(0, CPhaseSetsDlg::kBayR1 + k)->setText(QString::number(values[k]));
        // The bay follows its voltage set's new name.
        auto* voltage = qobject_cast<QComboBox*>(bays->cellWidget(0, CPhaseSetsDlg::kBayVoltage));
        ASSERT_NE(voltage, nullptr);
        EXPECT_NE(voltage->findText(QStringLiteral("Bus V")), -1);
        voltage->setCurrentText(QStringLiteral("Bus V"));
        dialog.accept();
        EXPECT_FALSE(dialog.isVisible());
    });
    const CPowerSystem& system = m_pDoc->PowerSystem();
    ASSERT_EQ(system.m_arrSets.size(), 3u);
    EXPECT_EQ(system.m_arrSets[0].m_strName, "Bus V");
    ASSERT_TRUE(system.m_arrBays[0].m_line.has_value());
    EXPECT_DOUBLE_EQ(system.m_arrBays[0].m_line->m_dX0, line.m_dX0);
    // The pane follows at once: a place at the fault.
    Command(cmd::kPrimary);
    PlaceCursorsOnTheFault();
    EXPECT_EQ(Sheet().GetText(1, Row("Bus V", "Positive sequence")), "Bus V");
    EXPECT_NEAR(Number("Line 1", "Location, reactance"), 0.4, 0.005);

    // The same recorder's record in another folder, after a restart: the edits come back.
    Restart();
    COndalisDoc* again = Open(WriteModel(QStringLiteral("b")));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->PowerSystem().m_arrSets.size(), 3u);
    EXPECT_EQ(again->PowerSystem().m_arrBays[0].m_strVoltage, "Bus V");
    ASSERT_TRUE(again->PowerSystem().m_arrBays[0].m_line.has_value());
    EXPECT_DOUBLE_EQ(again->PowerSystem().m_arrBays[0].m_line->m_dR1, line.m_dR1);

    // Another recorder keeps what is found in it.
    COndalisDoc* other = Open(MakeRecord(QStringLiteral("other"), 8, 2));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(CPhaseSetStore::Load(other->Record()).has_value());
    other->OnFileClose();
    ASSERT_TRUE(WaitUntil([&] { return ActiveChild() != nullptr && ActiveChild()->GetDocument() == again; }));

    // Find Again and OK: the recorder follows what is found again, and the settings forget it.
    RunPhaseSets([](CPhaseSetsDlg& dialog) {
        dialog.FindAgain();
        EXPECT_EQ(dialog.SetsTable()->rowCount(), 2);
        dialog.accept();
    });
    EXPECT_EQ(again->PowerSystem().m_arrSets.size(), 2u);
    EXPECT_FALSE(again->PowerSystem().m_arrBays[0].m_line.has_value());
    EXPECT_FALSE(CPhaseSetStore::Load(again->Record()).has_value());
}
