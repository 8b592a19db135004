// Large records load off the window's thread, with progress, and can be cancelled; a failed load's
// message comes up alone, and the records queued behind it follow.
#include "ShellTestSupport.h"

#include "record/ComtradeAssay.h"
#include "shell/MainFrame.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

class LoadTest : public CShellTest {
protected:
    // About 175 MB of ASCII samples: a load of several of the loader's 40 ms polls even on all cores of a
    // fast machine (70 MB took 50 ms, often too short to see a share between 0 and 1).
    QString MakeLargeRecord(const QString& base)
    {
        CGenerateSettings settings;
        settings.m_nAnalog = 8;
        settings.m_nDigital = 8;
        settings.m_dRate = 10000.0;
        settings.m_dDuration = 300.0;
        settings.m_bBinary = false;
        const CRecordGenerator generator(settings);
        EXPECT_TRUE(generator.WriteFiles(QFile::encodeName(Path(base)).toStdString()));
        return Path(base + QStringLiteral(".cfg"));
    }
};

TEST_F(LoadTest, LargeRecordShowsProgressWhileTheWindowKeepsWorking)
{
    const QString cfg = MakeLargeRecord(QStringLiteral("large"));
    QSignalSpy finished(m_pApp, &COndalisApp::openFinished);
    m_pApp->OpenDocumentFile(cfg);
    QProgressDialog* progress = m_pApp->ProgressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->maximum(), 1000);
    // Shown from the start, as on a slow disk; the load ends while the dialog is up.
    QMetaObject::invokeMethod(progress, "forceShow");
    EXPECT_TRUE(progress->isVisible());

    // While the record loads, timers fire and the dialog moves.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (m_pApp->IsOpening())
            ++ticks;
    });
    tick.start(5);
    int midway = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (progress != nullptr && m_pApp->ProgressDialog() == progress && progress->value() > 0 && progress->value() < 1000)
                ++midway;
            return finished.count() > 0;
        },
        60000));
    EXPECT_EQ(finished.front().at(1).toInt(), 0);
    EXPECT_GE(ticks, 3) << "the event loop went on during the load";
    EXPECT_GE(midway, 1) << "the progress dialog showed a share between 0 and 1";
    COndalisDoc* doc = m_pApp->FindDocument(cfg);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Record().m_nEndSamp, 3000000);
    EXPECT_EQ(Frame()->ChildFrames().size(), 1);
    EXPECT_TRUE(WaitUntil([&] { return m_pApp->ProgressDialog() == nullptr; }));
}

TEST_F(LoadTest, CancelEndsTheLoadWithoutDocumentOrMessage)
{
    const QString cfg = MakeLargeRecord(QStringLiteral("cancelled"));
    CMessageBoxCatcher boxes;
    QSignalSpy finished(m_pApp, &COndalisApp::openFinished);
    m_pApp->OpenDocumentFile(cfg);
    ASSERT_NE(m_pApp->ProgressDialog(), nullptr);
    // The user's way: the dialog's button.
    auto* cancel = m_pApp->ProgressDialog()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }, 60000));
    EXPECT_EQ(finished.front().at(1).toInt(), CComtradeAssay::kLoadCancelled);
    EXPECT_TRUE(m_pApp->Documents().isEmpty());
    EXPECT_TRUE(Frame()->ChildFrames().isEmpty());
    EXPECT_FALSE(m_pApp->RecentFiles().Files().contains(cfg));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.Texts().isEmpty());

    // The same record opens afterwards (a load of a minute under the sanitizers on two cores).
    int code = -99;
    ASSERT_NE(Open(cfg, &code, 120000), nullptr);
    EXPECT_EQ(code, 0);
}

TEST_F(LoadTest, OpensRequestedDuringALoadFollowInTurn)
{
    const QString large = MakeLargeRecord(QStringLiteral("first"));
    const QString small = MakeRecord(QStringLiteral("second"));
    QSignalSpy finished(m_pApp, &COndalisApp::openFinished);
    m_pApp->OpenDocumentFile(large);
    m_pApp->OpenDocumentFile(small);
    m_pApp->OpenDocumentFile(large);  // already on its way: not loaded twice
    ASSERT_TRUE(WaitUntil([&] { return finished.count() >= 2 && !m_pApp->IsOpening(); }, 60000));
    ASSERT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.at(0).at(0).toString(), large);
    EXPECT_EQ(finished.at(1).at(0).toString(), small);
    EXPECT_EQ(m_pApp->Documents().size(), 2);
}

TEST_F(LoadTest, FailedLoadShowsItsMessageInFrontAndTheNextRecordFollows)
{
    const QString good = MakeRecord(QStringLiteral("next"));
    // Line 2 cut to two fields: the load fails with code 5.
    QList<QByteArray> lines = ReadBytes(good).split('\n');
    lines[1] = "5,3A";
    const QString bad = Path(QStringLiteral("bad.cfg"));
    WriteBytes(bad, lines.join('\n'));
    QFile::copy(Path(QStringLiteral("next.dat")), Path(QStringLiteral("bad.dat")));

    // While the message is up: who its parent is, whether it is the window in front, and whether a
    // progress dialog shows, also once the progress dialog's own delay is over.
    struct Seen {
        QString text;
        QWidget* parent = nullptr;
        bool inFront = false;
        int progressShown = -1;
    } seen;
    bool handling = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = Frame()->findChild<QMessageBox*>(QStringLiteral("LoadError"));
        if (handling || box == nullptr || !box->isVisible())
            return;
        handling = true;
        seen.text = box->text();
        seen.parent = box->parentWidget();
        seen.inFront = QApplication::activeModalWidget() == box;
        QTest::qWait(700);
        seen.progressShown = 0;
        for (QProgressDialog* progress : Frame()->findChildren<QProgressDialog*>())
            seen.progressShown += progress->isVisible() ? 1 : 0;
        box->button(QMessageBox::Ok)->click();
    });
    watch.start(10);

    QSignalSpy finished(m_pApp, &COndalisApp::openFinished);
    m_pApp->OpenDocumentFile(bad);
    m_pApp->OpenDocumentFile(good);
    // Up from the start, as on a slow disk.
    ASSERT_NE(m_pApp->ProgressDialog(), nullptr);
    QMetaObject::invokeMethod(m_pApp->ProgressDialog(), "forceShow");
    ASSERT_TRUE(WaitUntil([&] { return finished.count() >= 2 && !m_pApp->IsOpening(); }, 30000));

    EXPECT_EQ(seen.text, QStringLiteral("파일 오류:5"));
    EXPECT_EQ(seen.parent, Frame());
    EXPECT_TRUE(seen.inFront);
    EXPECT_EQ(seen.progressShown, 0) << "a progress dialog covered the message";
    ASSERT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.at(0).at(0).toString(), bad);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 5);
    EXPECT_EQ(finished.at(1).at(0).toString(), good);
    EXPECT_EQ(finished.at(1).at(1).toInt(), 0);
    ASSERT_NE(m_pApp->FindDocument(good), nullptr);
    EXPECT_FALSE(m_pApp->FindDocument(good)->Record().Groups().IsEmpty());
    EXPECT_EQ(Frame()->ChildFrames().size(), 2);
    EXPECT_EQ(m_pApp->ProgressDialog(), nullptr);
}

TEST_F(LoadTest, ClosingTheProgramDuringALoadStopsIt)
{
    const QString cfg = MakeLargeRecord(QStringLiteral("closing"));
    m_pApp->OpenDocumentFile(cfg);
    ASSERT_TRUE(m_pApp->IsOpening());
    Frame()->close();
    m_pApp->ExitInstance();
    EXPECT_FALSE(m_pApp->IsOpening());
    EXPECT_TRUE(m_pApp->Documents().isEmpty());
}

}  // namespace
