// The viewer's writers never replace a file of an open record, and Save does not outlive its data file.
#include "ShellTestSupport.h"

#include "record/ComtradeAssay.h"
#include "shell/CommandTable.h"
#include "shell/MainFrame.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/ViewExport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMessageBox>
#include <QTest>

#include <unistd.h>

namespace {

// Keeps the dialog hooks as they stood at construction and restores them after the test. Snapshots
// of the record folder let a test prove that a refused write changed nothing.
class SafeWriteTest : public CShellTest {
protected:
    void TearDown() override
    {
        // The hooks are static and outlive the test, while the lambdas put into them refer to the
        // test's locals, so they must be gone before the next test runs.
        CViewExport::s_fnAskPicture = m_askPicture;
        CViewExport::s_fnAskSamples = m_askSamples;
        CViewExport::s_fnAskRange = m_askRange;
        COndalisDoc::s_fnAskSaveAsPath = m_askSaveAs;
        CShellTest::TearDown();
    }
    // Comparing two snapshots shows added and missing names as well as changed bytes. Links are
    // read through to their target; one that cannot be opened gives empty bytes.
    QMap<QString, QByteArray> Snapshot() const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::System))
            files[name] = ReadBytes(Path(name));
        return files;
    }

    decltype(CViewExport::s_fnAskPicture) m_askPicture = CViewExport::s_fnAskPicture;
    decltype(CViewExport::s_fnAskSamples) m_askSamples = CViewExport::s_fnAskSamples;
    decltype(CViewExport::s_fnAskRange) m_askRange = CViewExport::s_fnAskRange;
    decltype(COndalisDoc::s_fnAskSaveAsPath) m_askSaveAs = COndalisDoc::s_fnAskSaveAsPath;
};

}  // namespace

TEST_F(SafeWriteTest, EveryWriterRefusesTheFilesOfAnyOpenRecord)
{
    ASSERT_NE(Open(MakeRecord(QStringLiteral("a"))), nullptr);
    ASSERT_NE(Open(MakeRecord(QStringLiteral("b"))), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ActiveView() != nullptr && ActiveView()->IsInitialUpdateDone(); }));
    ASSERT_EQ(ActiveView()->GetDocument()->GetPathName(), Path(QStringLiteral("b.cfg")));
    // The relative target is looked up in the link's own folder, so pic.png leads to a file name
    // of record a. The link is made before the snapshot and so belongs to the expected state.
    ASSERT_EQ(symlink("a.hdr", QFile::encodeName(Path(QStringLiteral("pic.png"))).constData()), 0);
    const QMap<QString, QByteArray> before = Snapshot();

    // From the view of b: b's own files and those of a, which is open in another window.
    struct Case {
        int command;
        QString target;
    };
    // The targets reach the open records by different spellings: without an extension, with ./ in
    // the path, in other letter case and through the link. On a case-sensitive file system b.DAT
    // is not b.dat, yet it must be refused too.
    const QList<Case> cases = {
        {cmd::kSaveRangeAs, Path(QStringLiteral("b"))},         {cmd::kSaveRangeAs, Path(QStringLiteral("a.cfg"))},
        {cmd::kSaveRangeAs, Path(QStringLiteral("./a.CFG"))},   {cmd::kExportSamples, Path(QStringLiteral("a.dat"))},
        {cmd::kExportSamples, Path(QStringLiteral("b.DAT"))},   {cmd::kExportPicture, Path(QStringLiteral("b.cfg"))},
        {cmd::kExportPicture, Path(QStringLiteral("pic.png"))}, {cmd::kFileSaveAs, Path(QStringLiteral("a.cfg"))},
        {cmd::kFileSaveAs, Path(QStringLiteral("b.dat"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // Every hook gives the same target, so it does not matter which one the command asks. They
        // hold c by reference and are replaced in the next round.
        CViewExport::s_fnAskRange = [&](QWidget*, bool) { return CViewExport::RangeChoice{c.target, true}; };
        CViewExport::s_fnAskSamples = [&](QWidget*) { return CViewExport::SamplesChoice{c.target, true}; };
        CViewExport::s_fnAskPicture = [&](QWidget*, int) { return CViewExport::PictureChoice{c.target, 0}; };
        COndalisDoc::s_fnAskSaveAsPath = [&](QWidget*, const QString&) { return c.target; };
        // Yes makes the check strict: a writer that merely asked would be told to go ahead and
        // could change the snapshot.
        CMessageBoxCatcher boxes(QMessageBox::Yes);
        Command(c.command);
        ASSERT_TRUE(boxes.WaitForCount(1));
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(boxes.Texts().front().contains(QStringLiteral("Do you want to replace")))
            << boxes.Texts().front().toStdString();
        EXPECT_TRUE(boxes.Texts().front().contains(QStringLiteral("of the record")))
            << boxes.Texts().front().toStdString();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(SafeWriteTest, SaveRangeAsAsksBeforeReplacingAnotherRecord)
{
    ASSERT_NE(Open(MakeRecord(QStringLiteral("rec"))), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ActiveView() != nullptr && ActiveView()->IsInitialUpdateDone(); }));
    // cut.cfg belongs to no open record, so it may be replaced after a question. The hook returns
    // cut without an extension, so the existing file must be found by the completed name.
    WriteBytes(Path(QStringLiteral("cut.cfg")), "old\n");
    CViewExport::s_fnAskRange = [&](QWidget*, bool) {
        return CViewExport::RangeChoice{Path(QStringLiteral("cut")), false};
    };
    {
        // Each catcher has its own block because two at once would compete: the first to see a box
        // marks it and presses its own button.
        CMessageBoxCatcher no(QMessageBox::No);
        Command(cmd::kSaveRangeAs);
        ASSERT_TRUE(no.WaitForCount(1));
        EXPECT_TRUE(no.Texts().front().contains(QStringLiteral("Do you want to replace")))
            << no.Texts().front().toStdString();
        EXPECT_EQ(ReadBytes(Path(QStringLiteral("cut.cfg"))), QByteArray("old\n"));
    }
    {
        CMessageBoxCatcher yes(QMessageBox::Yes);
        Command(cmd::kSaveRangeAs);
        ASSERT_TRUE(yes.WaitForCount(1));
    }
    CComtradeAssay cut;
    EXPECT_EQ(cut.Load(QFile::encodeName(Path(QStringLiteral("cut.cfg"))).toStdString()), 0);
}

TEST_F(SafeWriteTest, SaveRefusesOnceTheDataFileIsNoLongerTheOneRead)
{
    struct Change {
        const char* name;
        bool rename;  // replaced by another file, or rewritten in place
        // Only a negative value has an effect: -64 drops the last 64 bytes, 0 keeps the size.
        int extraBytes;
    };
    for (const Change& change : {Change{"replaced, same size", true, 0}, Change{"rewritten, shorter", false, -64}}) {
        SCOPED_TRACE(change.name);
        const QString base = QString::fromLatin1(change.rename ? "renamed" : "rewritten");
        const QString cfg = MakeRecord(base);
        const QString dat = Path(base + QStringLiteral(".dat"));
        COndalisDoc* doc = Open(cfg);
        ASSERT_NE(doc, nullptr);
        // Unchanged: Save writes.
        WriteBytes(cfg, "edited by another program\n");
        // The marker text must be gone afterwards, which proves that this Save really wrote. After
        // the refusal the same marker must still be there.
        ASSERT_TRUE(doc->OnFileSave());
        EXPECT_NE(ReadBytes(cfg), QByteArray("edited by another program\n"));

        WriteBytes(cfg, "edited by another program\n");
        QByteArray data = ReadBytes(dat);
        data = change.extraBytes < 0 ? data.left(data.size() + change.extraBytes) : data;
        data[0] = static_cast<char>(data[0] ^ 1);
        // QFile::rename does not overwrite an existing file, hence the removal first. The path
        // then leads to a new file, while WriteBytes truncates and refills the one already there.
        if (change.rename) {
            WriteBytes(dat + QStringLiteral(".new"), data);
            ASSERT_TRUE(QFile::remove(dat));
            ASSERT_TRUE(QFile::rename(dat + QStringLiteral(".new"), dat));
        } else {
            WriteBytes(dat, data);
        }
        CMessageBoxCatcher boxes;
        EXPECT_FALSE(doc->OnFileSave());
        ASSERT_TRUE(boxes.WaitForCount(1));
        EXPECT_TRUE(boxes.Texts().front().contains(QStringLiteral("data file has changed")))
            << boxes.Texts().front().toStdString();
        EXPECT_EQ(ReadBytes(cfg), QByteArray("edited by another program\n"));
    }
}
