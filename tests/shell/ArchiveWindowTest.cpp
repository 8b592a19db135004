// File > Archive...: a folder indexed off the user-interface thread, its rows sorted and filtered in the
// table, the chosen record opened, and an index that is none reported in the window.
#include "cli/RecordGenerator.h"
#include "shell/ArchiveTableModel.h"
#include "shell/ArchiveWindow.h"
#include "shell/CommandTable.h"
#include "shell/MainFrame.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"
#include "shell/ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <gtest/gtest.h>

class ArchiveWindowTest : public CShellTest {
protected:
    // A failed ASSERT in here leaves only this helper; the test itself runs on and fails later, at
    // its row count for instance.
    void MakeStation(const QString& base, const std::string& station, double duration)
    {
        CGenerateSettings settings;
        settings.m_strStation = station;
        settings.m_dDuration = duration;
        settings.m_nAnalog = 2;
        settings.m_nDigital = 1;
        // The folder has to exist before the record is written: for recs/b/bravo this makes
        // recs/b, and one that is already there does no harm.
        QDir().mkpath(QFileInfo(Path(base)).path());
        ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(QFile::encodeName(Path(base)).toStdString()));
    }
    CArchiveWindow* ArchiveWindow() const { return Frame()->findChild<CArchiveWindow*>(); }
    // The row counts in the proxy's order, after sorting and filtering. The column is looked up in
    // the source model and used on the proxy as it is, so the proxy must keep the model's columns.
    QString Cell(const CArchiveWindow& w, int row, const char* column) const
    {
        return w.Proxy()->index(row, w.Model()->Column(QString::fromLatin1(column))).data().toString();
    }
};

TEST_F(ArchiveWindowTest, AFolderIsIndexedInTheBackgroundSortedFilteredAndItsRecordOpened)
{
    MakeStation(QStringLiteral("recs/alpha"), "Alpha", 0.3);
    MakeStation(QStringLiteral("recs/b/bravo"), "Bravo", 0.1);
    MakeStation(QStringLiteral("recs/b/charlie"), "Charlie", 0.2);
    Command(cmd::kFileArchive);
    CArchiveWindow* window = ArchiveWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    // The spy is connected before the build starts, so the signal cannot be missed.
    QSignalSpy finished(window, &CArchiveWindow::Finished);
    window->BuildIndex(Path(QStringLiteral("recs")), Path(QStringLiteral("index.sqlite")));
    // Asked straight after the call, before any wait: a build that ran to its end inside
    // BuildIndex would fail here.
    EXPECT_TRUE(window->IsBuilding());
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }, 30000));
    // The signal's argument tells whether the build was cancelled; the test below expects true.
    EXPECT_FALSE(finished.first().first().toBool());
    ASSERT_EQ(window->Proxy()->rowCount(), 3);
    EXPECT_NE(window->StatusLabel()->text().indexOf(QStringLiteral("3 indexed")), -1) << window->StatusLabel()->text().toStdString();

    // Sorted by duration as numbers: 0.1 s, 0.2 s, 0.3 s of samples.
    window->Table()->sortByColumn(window->Model()->Column(QStringLiteral("duration")), Qt::AscendingOrder);
    // By name Alpha would come first, so this order can only come from the durations.
    EXPECT_EQ(Cell(*window, 0, "station"), QStringLiteral("Bravo"));
    EXPECT_EQ(Cell(*window, 1, "station"), QStringLiteral("Charlie"));
    EXPECT_EQ(Cell(*window, 2, "station"), QStringLiteral("Alpha"));

    window->FilterEdit()->setText(QStringLiteral("charl"));
    ASSERT_EQ(window->Proxy()->rowCount(), 1);
    // Row 0 is a row of the filtered table; taken as a row of the unfiltered model it could open
    // another record.
    window->OpenRow(0);
    ASSERT_TRUE(WaitUntil([&] { return m_pApp->Documents().size() == 1; }));
    EXPECT_EQ(QFileInfo(m_pApp->Documents().first()->GetPathName()).fileName(), QStringLiteral("charlie.cfg"));

    // Opened again: the same window, and a file that is no index is said to be none.
    Command(cmd::kFileArchive);
    EXPECT_EQ(Frame()->findChildren<CArchiveWindow*>().size(), 1);
    const QString junk = Path(QStringLiteral("junk.sqlite"));
    WriteBytes(junk, QByteArray(2048, 'j'));
    EXPECT_FALSE(window->OpenIndex(junk));
    EXPECT_NE(window->StatusLabel()->text().indexOf(QStringLiteral("is not an index")), -1)
        << window->StatusLabel()->text().toStdString();
    // Refusing the file must also leave its bytes as they were.
    EXPECT_EQ(ReadBytes(junk), QByteArray(2048, 'j'));
    EXPECT_TRUE(window->OpenIndex(Path(QStringLiteral("index.sqlite"))));
    // Counted in the model, not the proxy, because the filter text typed above may still hide
    // rows.
    EXPECT_EQ(window->Model()->rowCount(), 3);
}

TEST_F(ArchiveWindowTest, ACancelledBuildKeepsTheWindowUsable)
{
    for (int i = 0; i < 200; ++i)
        MakeStation(QStringLiteral("recs/r%1").arg(i), "Many", 0.05);
    Command(cmd::kFileArchive);
    CArchiveWindow* window = ArchiveWindow();
    ASSERT_NE(window, nullptr);
    QSignalSpy finished(window, &CArchiveWindow::Finished);
    window->BuildIndex(Path(QStringLiteral("recs")), Path(QStringLiteral("index.sqlite")));
    // Cancelled before the test waits on anything, while most of the 200 records should still be
    // to come; Finished must be emitted for a cancelled build too, and just once.
    window->CancelBuild();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }, 30000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_FALSE(window->IsBuilding());
    // Fewer rows than records shows that the build really stopped early instead of running to its
    // end and merely calling itself cancelled.
    EXPECT_LT(window->Model()->rowCount(), 200);
    EXPECT_NE(window->StatusLabel()->text().indexOf(QStringLiteral("Cancelled")), -1) << window->StatusLabel()->text().toStdString();
}
