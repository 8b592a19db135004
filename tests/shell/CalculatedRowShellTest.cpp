// Calculated rows in a record window: the value pane's rows with the model's values as the background
// blocks come in, the rows computed again or removed when the phase sets change, and Export Picture
// drawing a row in its colour within its own band.
#include "ShellTestSupport.h"

#include "cli/ModelRecord.h"
#include "model/CalculatedObj.h"
#include "platform/UnitMapping.h"
#include "power/PhaseSetFinder.h"
#include "record/ComtradeAssay.h"
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/PaneADVal.h"
#include "shell/SpreadSheet.h"
#include "shell/ViewExport.h"
#include "view/CalculatedRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <string>

using Json = nlohmann::json;

namespace {

class CalculatedRowShellTest : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        CGenerateSettings settings;
        settings.m_dRate = 4000.0;
        settings.m_nLineFreq = 50;
        settings.m_dDuration = 0.4;
        CFaultModelSettings model;
        model.m_strFault = "AG";
        model.m_dPlace = 0.5;
        const std::string base = QFile::encodeName(Path(QStringLiteral("m"))).toStdString();
        ASSERT_TRUE(CModelRecord(settings, model).WriteFiles(base));
        std::ifstream in(base + ".json");
        m_answers = Json::parse(in, nullptr, false);
        m_pDoc = Open(Path(QStringLiteral("m.cfg")));
        ASSERT_NE(m_pDoc, nullptr);
        m_pFrame = ActiveChild();
        m_pView = ActiveView();
        ASSERT_TRUE(WaitUntil([&] { return m_pView->IsInitialUpdateDone(); }));
        Command(cmd::kPaneAnalog);
        ASSERT_TRUE(WaitUntil([&] { return Pane() != nullptr; }));
    }
    CPaneADVal* Pane() const
    {
        return qobject_cast<CPaneADVal*>(m_pFrame->GetPaneViewWidget(CChildFrame::kPaneAnalog));
    }
    // Rows as the dialog adds them, their values computed at once; the views told.
    void AddRows(const std::string& names)
    {
        CComtradeAssay& record = m_pDoc->Record();
        std::string why;
        ASSERT_TRUE(CCalculatedRows::AddNamed(record, m_pDoc->PowerSystem(), names, why)) << why;
        ASSERT_TRUE(CCalculatedRows::FillAll(record, m_pDoc->PowerSystem()));
        m_pView->Relayout(0, true);
        m_pDoc->UpdateAllViews(nullptr);
    }
    // Every row's cursor 1 at a sample, as a cursor move puts it, and the panes told.
    void PutCursor1(int sample)
    {
        m_pDoc->Record().ForEachObject(EGroupFilter::Channels, [sample](CObjGroup&, CObj& object) {
            object.SetCursorSample(1, sample);
        });
        m_pFrame->RefreshValueColumns(1);
    }
    int RowOf(const std::string& name) const
    {
        const CSpreadSheet& sheet = *Pane()->Sheet();
        for (int row = 1; row <= sheet.GetMaxRows(); ++row)
            if (sheet.GetText(3, row) == name)
                return row;
        return -1;
    }
    // "63.21 V" read as volts.
    static double Volts(const std::string& text)
    {
        const size_t space = text.find(' ');
        if (space == std::string::npos)
            return NAN;
        const std::string unit = text.substr(space + 1);
        return std::stod(text.substr(0, space)) * (unit == "kV" ? 1000.0 : unit == "V" ? 1.0 : NAN);
    }

    Json m_answers;
    COndalisDoc* m_pDoc = nullptr;
    CChildFrame* m_pFrame = nullptr;
    COndalisView* m_pView = nullptr;
};

}  // namespace

TEST_F(CalculatedRowShellTest, TheValuePaneShowsTheRowsAndFollowsThePhaseSets)
{
    const int analogRows = Pane()->Sheet()->GetMaxRows();
    AddRows("V1,Z-AG");
    const std::string v1 = CCalculatedRows::Rows(m_pDoc->Record())[0]->GetName();
    const std::string z = CCalculatedRows::Rows(m_pDoc->Record())[1]->GetName();
    ASSERT_EQ(Pane()->Sheet()->GetMaxRows(), analogRows + 2);
    ASSERT_EQ(RowOf(v1), analogRows + 1);
    PutCursor1(m_answers["fault"]["sample"].get<int>());
    // The model's primary positive sequence over 132000/110 V.
    const double during = m_answers["fault"]["voltage"]["positive"][0].get<double>() / 1200.0;
    EXPECT_NEAR(Volts(Pane()->Sheet()->GetText(6, RowOf(v1))), during, 0.005 * during);
    // A copy of the pane holds them too.
    EXPECT_NE(Pane()->Sheet()->TabSeparatedText().find(v1), std::string::npos);

    // The same sets again: the rows are computed again in the background, and show the same value.
    CPowerSystem system = m_pDoc->PowerSystem();
    m_pDoc->SetPowerSystem(system);
    ASSERT_EQ(CCalculatedRows::Rows(m_pDoc->Record()).size(), 2u);
    EXPECT_FALSE(CCalculatedRows::Rows(m_pDoc->Record())[0]->IsComplete());
    ASSERT_TRUE(WaitUntil([&] {
        for (const CCalculatedObj* row : CCalculatedRows::Rows(m_pDoc->Record()))
            if (!row->IsComplete())
                return false;
        return true;
    }));
    QCoreApplication::processEvents();
    EXPECT_NEAR(Volts(Pane()->Sheet()->GetText(6, RowOf(v1))), during, 0.005 * during);

    // The voltage set renamed: its V1 is gone with a message, the bay's loop stays under its name.
    CPhaseSet* voltage = nullptr;
    for (CPhaseSet& set : system.m_arrSets)
        if (set.IsVoltage())
            voltage = &set;
    ASSERT_NE(voltage, nullptr);
    const std::string old = voltage->m_strName;
    voltage->m_strName = "Renamed V";
    for (CBay& bay : system.m_arrBays)
        if (bay.m_strVoltage == old)
            bay.m_strVoltage = voltage->m_strName;
    CMessageBoxCatcher boxes;
    m_pDoc->SetPowerSystem(system);
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_TRUE(boxes.Texts().front().contains(QString::fromStdString(v1))) << boxes.Texts().front().toStdString();
    ASSERT_EQ(CCalculatedRows::Rows(m_pDoc->Record()).size(), 1u);
    EXPECT_EQ(CCalculatedRows::Rows(m_pDoc->Record())[0]->GetName(), z);
    EXPECT_EQ(RowOf(v1), -1);
    EXPECT_EQ(RowOf(z), analogRows + 1);
    EXPECT_EQ(Pane()->Sheet()->GetMaxRows(), analogRows + 1);
}

TEST_F(CalculatedRowShellTest, ExportPictureDrawsTheRowInItsColourInItsBand)
{
    AddRows("V1");
    const CCalculatedObj& row = *CCalculatedRows::Rows(m_pDoc->Record()).front();
    const QColor colour(GetRValue(row.GetColor()), GetGValue(row.GetColor()), GetBValue(row.GetColor()));
    // The last rows in sight.
    m_pView->verticalScrollBar()->setValue(m_pView->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QString path = Path(QStringLiteral("view.png"));
    QString error;
    ASSERT_TRUE(CViewExport::WritePicture(*m_pView, path, 0, error)) << error.toStdString();
    QImage image;
    ASSERT_TRUE(image.load(path));
    image = image.convertToFormat(QImage::Format_RGB32);
    // The row's plot in the picture's pixels: the view's logical units grow upwards; less the scroll.
    const CRect plot = row.GetPlotRect();
    const int dpi = m_pView->viewport()->logicalDpiY();
    const int scroll = m_pView->verticalScrollBar()->value();
    const int top = CUnitMapping::ToDevice(-plot.top, dpi) - scroll;
    const int bottom = CUnitMapping::ToDevice(-plot.bottom, dpi) - scroll;
    ASSERT_GT(bottom, top);
    ASSERT_LT(top, image.height());
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour)
                ++(y >= top - 1 && y <= bottom + 1 ? inside : outside);
    // The trace crosses the plot: at least a pixel a column of a good part of it.
    EXPECT_GT(inside, image.width() / 3) << "band " << top << "-" << bottom;
    EXPECT_EQ(outside, 0) << "band " << top << "-" << bottom;
}
