// The document: open, failed load, save and save-as of the configuration bytes.
#include "ShellTestSupport.h"

#include "record/ComtradeAssay.h"
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/MainFrame.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Runs the document's life through the real window: a record made by the fixture is opened,
// commands or keys are sent to the frame, and then the document, the frame and the bytes on disk
// are compared. The path question of Save As is answered through the static hook
// COndalisDoc::s_fnAskSaveAsPath, which has to be set before the command is sent. Message boxes
// are answered by a CMessageBoxCatcher that is built before the step that raises them. CWriteWatch
// adds a view from the kernel's side, counting how a file was closed while a document was opened
// from it.
class DocumentTest : public CShellTest {};

// Line 2 of a configuration cut to two fields.
QByteArray WithLine2(const QByteArray& cfg, const QByteArray& line)
{
    // Splitting keeps empty pieces, so joining again gives back the other lines byte for byte,
    // including a last newline. The text must hold at least one newline, or there is no index 1 to
    // replace.
    QList<QByteArray> lines = cfg.split('\n');
    lines[1] = line;
    return lines.join('\n');
}

TEST_F(DocumentTest, OpenLoadsRecordIntoFrameWithItsConfigBytes)
{
    const QString cfg = MakeRecord(QStringLiteral("small"));
    // The start value differs from the expected 0, so a 0 afterwards can only have been stored by
    // Open.
    int code = -99;
    COndalisDoc* doc = Open(cfg, &code);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("small.cfg"));
    EXPECT_EQ(doc->m_strPath, cfg);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->Record().Groups().IsEmpty());
    EXPECT_EQ(doc->Record().m_nAnalogCh, 3);
    const QByteArray onDisk = ReadBytes(cfg);
    // The length is passed explicitly, so the comparison covers exactly m_nCfgLen bytes and does
    // not stop at a zero byte.
    EXPECT_EQ(QByteArray(doc->Record().m_pCfgBuf.data(), doc->Record().m_nCfgLen), onDisk);

    ASSERT_NE(ActiveChild(), nullptr);
    EXPECT_EQ(ActiveChild()->GetDocument(), doc);
    EXPECT_TRUE(ActiveView()->IsInitialUpdateDone());
    EXPECT_TRUE(Frame()->MdiArea()->currentSubWindow()->isMaximized());
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Ondalis - small.cfg"));

    // Opening it again brings the same document forward instead of loading it twice.
    EXPECT_EQ(Open(cfg), doc);
    EXPECT_EQ(m_pApp->Documents().size(), 1);
    EXPECT_EQ(Frame()->ChildFrames().size(), 1);
}

TEST_F(DocumentTest, FailedLoadShowsCodeAndLeavesDocumentOpenAndEmpty)
{
    const QString good = MakeRecord(QStringLiteral("good"));
    const QByteArray goodCfg = ReadBytes(good);
    struct Case {
        const char* name;
        QByteArray cfg;
        int code;
    };
    const std::vector<Case> cases = {
        {"twofields", WithLine2(goodCfg, "5,3A"), 5},
        {"empty", QByteArray(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.name);
        const QString cfg = Path(base + QStringLiteral(".cfg"));
        WriteBytes(cfg, c.cfg);
        // The good data file is put beside the damaged configuration under the same base name, so
        // a missing data file cannot be the reason for the failure.
        QFile::copy(Path(QStringLiteral("good.dat")), Path(base + QStringLiteral(".dat")));

        CMessageBoxCatcher boxes;
        int code = 0;
        COndalisDoc* doc = Open(cfg, &code);
        ASSERT_TRUE(boxes.WaitForCount(1));
        EXPECT_EQ(boxes.Texts().front(), QStringLiteral("파일 오류:%1").arg(c.code));
        EXPECT_EQ(code, c.code);
        ASSERT_NE(doc, nullptr) << "the document stays open";
        EXPECT_TRUE(doc->Record().Groups().IsEmpty());
        ASSERT_NE(ActiveChild(), nullptr);
        EXPECT_EQ(ActiveChild()->GetDocument(), doc);

        // The empty view paints nothing but the plain background.
        const QImage picture = ActiveView()->viewport()->grab().toImage();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::white));

        // Save As of the failed document still writes the bytes it read, an empty file for code 1.
        const QString copy = Path(base + QStringLiteral("-copy.cfg"));
        // The path is captured by value because the hook is static and lives on after this pass of
        // the loop, when the local string is gone.
        COndalisDoc::s_fnAskSaveAsPath = [copy](QWidget*, const QString&) { return copy; };
        Command(cmd::kFileSaveAs);
        EXPECT_TRUE(QFile::exists(copy));
        EXPECT_EQ(ReadBytes(copy), c.cfg);
    }
}

TEST_F(DocumentTest, SaveAsWritesBytesReadAtOpenEvenAfterTheFileChanged)
{
    const QString cfg = MakeRecord(QStringLiteral("rec"));
    const QByteArray original = ReadBytes(cfg);
    COndalisDoc* doc = Open(cfg);
    ASSERT_NE(doc, nullptr);
    // From here the disk and the bytes read at open differ, so a copy equal to the original proves
    // that Save As writes from memory and does not read the source file again.
    WriteBytes(cfg, "changed meanwhile\n");

    const QString copy = Path(QStringLiteral("copy.cfg"));
    QString suggested;
    COndalisDoc::s_fnAskSaveAsPath = [&](QWidget*, const QString& s) {
        suggested = s;
        return copy;
    };
    Command(cmd::kFileSaveAs);
    EXPECT_EQ(suggested, cfg);
    EXPECT_EQ(ReadBytes(copy), original);
    // Only the configuration is written; the data file is not copied.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("copy.dat"))));
    // The document takes the new name, and the recent list learns it.
    EXPECT_EQ(doc->GetPathName(), copy);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("copy.cfg"));
    EXPECT_EQ(ActiveChild()->windowTitle(), QStringLiteral("copy.cfg"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(m_pApp->RecentFiles().Files().front(), copy);
}

TEST_F(DocumentTest, CtrlSRewritesTheConfigurationReadAtOpen)
{
    const QString cfg = MakeRecord(QStringLiteral("rec"));
    const QByteArray original = ReadBytes(cfg);
    ASSERT_NE(Open(cfg), nullptr);
    // Without this edit the final comparison would also pass if Ctrl+S did nothing. With it, equal
    // bytes show both that a write took place and that it used the bytes from open, replacing the
    // other program's text.
    WriteBytes(cfg, "edited by another program\n");
    ActiveView()->setFocus();
    QTest::keyClick(Frame(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(cfg), original);
}

TEST_F(DocumentTest, CancelledSaveAsLeavesDocumentModifiedAndClosingAsks)
{
    const QString cfg = MakeRecord(QStringLiteral("rec"));
    COndalisDoc* doc = Open(cfg);
    ASSERT_NE(doc, nullptr);
    // An empty path stands for a cancelled dialog. The document was opened unmodified, yet it
    // counts as modified after the cancelled command, and that is what makes closing ask.
    COndalisDoc::s_fnAskSaveAsPath = [](QWidget*, const QString&) { return QString(); };
    Command(cmd::kFileSaveAs);
    EXPECT_TRUE(doc->IsModified());

    // Closing asks; Cancel keeps the frame, No lets it go without writing.
    {
        // The constructor argument is the button the catcher answers with. Each catcher has its
        // own block, so the one answering Cancel is gone before the one answering No is built.
        CMessageBoxCatcher cancel(QMessageBox::Cancel);
        Command(cmd::kFileClose);
        ASSERT_TRUE(cancel.WaitForCount(1));
        EXPECT_EQ(cancel.Texts().front(), QStringLiteral("Save changes to rec.cfg?"));
    }
    // Pending events are run first, so that a close merely put off to the event loop would show up
    // in the count below instead of passing as a kept frame.
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame()->ChildFrames().size(), 1);
    {
        CMessageBoxCatcher no(QMessageBox::No);
        Command(cmd::kFileClose);
        ASSERT_TRUE(no.WaitForCount(1));
    }
    EXPECT_TRUE(WaitUntil([&] { return Frame()->ChildFrames().isEmpty() && m_pApp->Documents().isEmpty(); }))
        << Frame()->ChildFrames().size() << " frames, " << m_pApp->Documents().size() << " documents";
    EXPECT_FALSE(Frame()->IsRecordMenuShown());
}

// Counts closes of the file after an open for writing, whoever the user is (root may write anywhere).
class CWriteWatch {
public:
    explicit CWriteWatch(const QString& path)
    {
        // Non-blocking mode lets Count stop when the queue is empty: read then returns -1 instead
        // of waiting for an event that may not come.
        m_fd = inotify_init1(IN_NONBLOCK);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    }
    ~CWriteWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool IsValid() const { return m_fd >= 0; }
    // (closes after writing opens, closes after read-only opens) so far.
    std::pair<int, int> Count()
    {
        // The buffer is read through inotify_event pointers, so it needs that type's alignment,
        // which a plain char array does not promise.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            // One read can return several events back to back, each a fixed header followed by len
            // bytes of name. With no names and a 16-byte header, 32 bytes read are two events, at
            // offsets 0 and 16.
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_CLOSE_WRITE)
                    ++m_nWrite;
                if (event->mask & IN_CLOSE_NOWRITE)
                    ++m_nRead;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        // The counts are totals since the watch was built: reading removes events from the queue,
        // but the members keep adding up over calls.
        return {m_nWrite, m_nRead};
    }

private:
    int m_fd = -1;
    int m_nWrite = 0;
    int m_nRead = 0;
};

TEST_F(DocumentTest, ReadOnlyConfigurationOpensAndIsNeverOpenedForWriting)
{
    const QString cfg = MakeRecord(QStringLiteral("locked"));
    ASSERT_TRUE(QFile::setPermissions(cfg, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The watch starts after the record has been written and its permissions set, so the fixture's
    // own writing is not counted, and before Open, so that no close is missed.
    CWriteWatch watch(cfg);
    ASSERT_TRUE(watch.IsValid());
    CMessageBoxCatcher boxes;
    int code = -99;
    COndalisDoc* doc = Open(cfg, &code);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(doc->Record().Groups().IsEmpty());
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
    const auto [writes, reads] = watch.Count();
    EXPECT_EQ(writes, 0) << "the configuration file was opened for writing";
    // At least one read-only close shows that the watch really received events. Otherwise the zero
    // writes above would prove nothing.
    EXPECT_GE(reads, 1);
}

TEST_F(DocumentTest, UnreadableFileIsReportedAndOpensNoDocument)
{
    CMessageBoxCatcher boxes;
    int code = 0;
    // A file that cannot be opened differs from one that opens but fails to load: here no document
    // and no frame remain, while a failed load keeps both.
    COndalisDoc* doc = Open(Path(QStringLiteral("missing.cfg")), &code);
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(code, CComtradeAssay::kCannotOpen);
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_TRUE(boxes.Texts().front().startsWith(QStringLiteral("Cannot open"))) << boxes.Texts().front().toStdString();
    EXPECT_TRUE(m_pApp->Documents().isEmpty());
    EXPECT_TRUE(Frame()->ChildFrames().isEmpty());
}

}  // namespace
