// A record whose RMS scales take long shows at once; its instantaneous traces never wait, its RMS rows
// wait for the scales, and closing it stops the computation at once.
#include "cli/RecordGenerator.h"
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/MainFrame.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/ShellTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

class RmsBackgroundTest : public CShellTest {
protected:
    // 65,536 samples per cycle: the exact largest window RMS takes seconds, even on many cores.
    QString LongWindowRecord()
    {
        CGenerateSettings settings;
        settings.m_nAnalog = 2;
        settings.m_nDigital = 0;
        settings.m_dRate = 3276800.0;
        settings.m_nLineFreq = 50;
        settings.m_dDuration = 0.12;
        const QString path = Path(QStringLiteral("long-window"));
        EXPECT_TRUE(CRecordGenerator(settings).WriteFiles(QFile::encodeName(path).toStdString()));
        return path + QStringLiteral(".cfg");
    }
};

TEST_F(RmsBackgroundTest, TheRecordShowsBeforeItsRmsScalesAndClosesWhileTheyAreComputed)
{
    QPointer<COndalisDoc> doc = Open(LongWindowRecord());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetLoadCode(), 0);
    ASSERT_TRUE(doc->IsComputingRmsScale()) << "the scales were computed before the record showed";
    EXPECT_FALSE(doc->Record().IsMaxRmsReady());
    EXPECT_TRUE(Frame()->MessagePane()->text().startsWith(QStringLiteral("Computing the RMS scales of long-window.cfg")));

    // RMS asked for meanwhile: the rows wait, and the instantaneous picture is drawn without waiting.
    Command(cmd::kRms);
    ActiveView()->viewport()->repaint();
    EXPECT_TRUE(doc->IsComputingRmsScale());

    QElapsedTimer closing;
    closing.start();
    Frame()->findChild<QMdiSubWindow*>()->close();
    ASSERT_TRUE(WaitUntil([&] { return doc.isNull(); }));
    // Bounded by one piece of one channel's series on a loaded machine, not by the whole record.
    EXPECT_LT(closing.elapsed(), 3000);
    EXPECT_EQ(Frame()->MessagePane()->text(), QStringLiteral("Ready"));
}

TEST_F(RmsBackgroundTest, ScalesComeInAndTheRmsRowsFollow)
{
    COndalisDoc* doc = Open(MakeRecord(QStringLiteral("rec"), 3, 1, 0.5));
    ASSERT_NE(doc, nullptr);
    Command(cmd::kRms);
    ASSERT_TRUE(WaitUntil([&] {
        ActiveView()->viewport()->repaint();
        return doc->Record().IsMaxRmsReady() && !doc->IsRmsWorkPending();
    }));
    for (const CAnalogObj* ch : doc->Record().AnalogChannels())
        EXPECT_GT(ch->GetMaxRms(), 0.0);
    EXPECT_EQ(Frame()->MessagePane()->text(), QStringLiteral("Ready"));
}
