// One viewer per user: a second start hands its files over, and the channel takes nothing but paths.
#include "ShellTestSupport.h"

#include "shell/InstanceChannel.h"
#include "shell/MainFrame.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>

#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The application in the test process plays the running viewer, and each test reaches it as a
// later start would: through a child process, a second channel object or a bare socket.
class InstanceTest : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        // Again, this time listening as the first instance does.
        m_pApp->ExitInstance();
        Start(true);
        // The tests dereference the channel without checking it. A fatal failure in SetUp keeps
        // the test body from running on a null pointer.
        ASSERT_NE(m_pApp->InstanceChannel(), nullptr);
    }
};

TEST_F(InstanceTest, SecondProgramHandsItsFileToTheRunningOneAndEnds)
{
    const QString cfg = MakeRecord(QStringLiteral("handed"));
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    // A relative name, as a shell passes it: the second program makes it absolute.
    second.setWorkingDirectory(m_dir.path());
    second.start(QStringLiteral(ONDALIS_EXE), {QStringLiteral("handed.cfg")});
    ASSERT_TRUE(second.waitForStarted());
    // The running program must keep serving its socket while the second one waits for the answer.
    ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // Handing over and opening are separate steps, so the second program may have ended before the
    // document is there. The record counts as opened only once it is found and nothing is still
    // being opened.
    ASSERT_TRUE(WaitUntil([&] { return m_pApp->FindDocument(cfg) != nullptr && !m_pApp->IsOpening(); }));
    EXPECT_EQ(Frame()->ChildFrames().size(), 1);
}

TEST_F(InstanceTest, SecondStartInTheSameProcessIsHandedOver)
{
    const QString cfg = MakeRecord(QStringLiteral("again"));
    CInstanceChannel other;
    // Start waits for the running instance's answer, and that instance lives on this thread, so
    // the call needs a thread of its own. The task uses cfg and other by reference: a future from
    // std::async waits in its destructor, and role is destroyed before both, so an early return
    // from a failed assertion leaves no dangling reference.
    std::future<CInstanceChannel::Role> role = std::async(std::launch::async, [&] { return other.Start({cfg}); });
    // Polling with a zero timeout keeps this thread free to serve the socket. Calling get() here
    // at once would block the side that has to answer.
    ASSERT_TRUE(WaitUntil([&] { return role.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    EXPECT_EQ(role.get(), CInstanceChannel::Role::kHandedOver);
    EXPECT_TRUE(WaitUntil([&] { return m_pApp->FindDocument(cfg) != nullptr; }));
}

TEST_F(InstanceTest, SocketLivesInAFolderOnlyTheUserCanEnter)
{
    const QString server = m_pApp->InstanceChannel()->ServerPath();
    ASSERT_FALSE(server.isEmpty());
    struct stat folder {};
    ASSERT_EQ(stat(QFile::encodeName(QFileInfo(server).path()).constData(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    // The mask strips the file type bits, leaving the permissions: everything for the owner,
    // nothing for group and others.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(folder.st_uid, getuid());
    EXPECT_TRUE(server.startsWith(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"))));
}

TEST_F(InstanceTest, RuntimeFolderOpenToOthersIsNotUsed)
{
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    // QTemporaryDir creates its folder for the owner alone, so it has to be opened up explicitly.
    // Unlike a mode given at creation, chmod is not narrowed by the umask.
    ASSERT_EQ(chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));
    const QString folder = CInstanceChannel::SocketDirectory();
    // Put back before the expectations, because the variable belongs to the whole process and
    // later tests read it as well.
    qputenv("XDG_RUNTIME_DIR", saved);
    EXPECT_FALSE(folder.startsWith(shared.path()));
    // The fallback folder carries the user id, so user 1000 gets a path ending in /ondalis-1000.
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/ondalis-%1").arg(getuid())));
}

TEST_F(InstanceTest, MessagesCarryOnlyAbsolutePathsOfExistingFiles)
{
    const QString cfg = MakeRecord(QStringLiteral("real"));
    const QByteArray head = "ONDALIS-OPEN 1\n";
    // There are two grades of refusal. A message of the wrong form yields no value at all (valid
    // is false), while a well-formed absolute path that cannot be used is left out and the rest
    // kept. An accepted message may therefore have an empty list.
    struct Case {
        const char* name;
        QByteArray message;
        bool valid;
        QStringList paths;
    };
    const std::vector<Case> cases = {
        {"one file", head + cfg.toUtf8() + "\n\n", true, {cfg}},
        {"no file: raise the window", head + "\n", true, {}},
        {"missing file dropped", head + "/nonexistent/x.cfg\n" + cfg.toUtf8() + "\n\n", true, {cfg}},
        {"folder dropped", head + m_dir.path().toUtf8() + "\n\n", true, {}},
        {"unclean path dropped", head + (m_dir.path() + "/./real.cfg").toUtf8() + "\n\n", true, {}},
        {"relative path", head + "real.cfg\n\n", false, {}},
        {"command line", head + "--quit-after 1\n\n", false, {}},
        {"control character", head + cfg.toUtf8() + "\x1b[2J\n\n", false, {}},
        {"no header", cfg.toUtf8() + "\n\n", false, {}},
        {"wrong header", "ONDALIS-RUN 1\n" + cfg.toUtf8() + "\n\n", false, {}},
        {"unterminated", head + cfg.toUtf8() + "\n", false, {}},
        {"empty line inside", head + cfg.toUtf8() + "\n\n" + cfg.toUtf8() + "\n\n", false, {}},
        {"not UTF-8", head + "/tmp/\xff\xfe.cfg\n\n", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QStringList> paths = CInstanceChannel::ParseMessage(c.message);
        EXPECT_EQ(paths.has_value(), c.valid);
        if (paths) {
            EXPECT_EQ(*paths, c.paths);
        }
    }
    QByteArray many = head;
    // The <= makes one path more than kMaxPaths. Each is the same acceptable file, so it is the
    // number that gets the message refused, and it is refused whole, not cut to the limit.
    for (int i = 0; i <= CInstanceChannel::kMaxPaths; ++i)
        many += cfg.toUtf8() + "\n";
    EXPECT_FALSE(CInstanceChannel::ParseMessage(many + "\n").has_value());
    EXPECT_EQ(CInstanceChannel::ParseMessage(CInstanceChannel::BuildMessage({cfg})), QStringList{cfg});
}

TEST_F(InstanceTest, MalformedMessageOpensNothingAndTheServerGoesOn)
{
    const QString cfg = MakeRecord(QStringLiteral("after"));
    const QString server = m_pApp->InstanceChannel()->ServerPath();
    // The socket is created inside the task because a QLocalSocket belongs to the thread that made
    // it. Its waitFor calls work there without an event loop.
    std::future<QByteArray> answer = std::async(std::launch::async, [server] {
        QLocalSocket socket;
        socket.connectToServer(server);
        if (!socket.waitForConnected(3000))
            return QByteArray("no connection");
        socket.write("ONDALIS-OPEN 1\nrelative.cfg\n\n");
        socket.waitForBytesWritten(3000);
        socket.waitForReadyRead(3000);
        return socket.readAll();
    });
    ASSERT_TRUE(WaitUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    // No particular refusal is required: an empty answer, as from a closed connection, passes too.
    EXPECT_NE(answer.get(), QByteArray("OK\n"));
    EXPECT_TRUE(m_pApp->Documents().isEmpty());
    // A proper message afterwards is still served.
    std::future<bool> sent = std::async(std::launch::async, [server, cfg] { return CInstanceChannel::Send(server, {cfg}); });
    ASSERT_TRUE(WaitUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    EXPECT_TRUE(sent.get());
    EXPECT_TRUE(WaitUntil([&] { return m_pApp->FindDocument(cfg) != nullptr; }));
}

TEST_F(InstanceTest, FailuresHandedOverTogetherComeUpInOneBoxAndTheGoodRecordOpens)
{
    const QString good = MakeRecord(QStringLiteral("fine"));
    const QByteArray goodCfg = ReadBytes(good);
    // Line 2 cut to two fields, an empty configuration, and a record without its data file.
    QList<QByteArray> lines = goodCfg.split('\n');
    // In a COMTRADE configuration the second line gives the total, the analog count and the
    // digital count. Here the digital count is missing.
    lines[1] = "5,3A";
    const QString twoFields = Path(QStringLiteral("twofields.cfg"));
    WriteBytes(twoFields, lines.join('\n'));
    // With a data file beside it, the shortened line is the only thing wrong with this record.
    QFile::copy(Path(QStringLiteral("fine.dat")), Path(QStringLiteral("twofields.dat")));
    const QString empty = Path(QStringLiteral("empty.cfg"));
    WriteBytes(empty, QByteArray());
    const QString noData = MakeRecord(QStringLiteral("nodata"));
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("nodata.dat"))));
    const QStringList bad = {twoFields, empty, noData};

    CMessageBoxCatcher boxes;
    // The spy is connected before anything is sent, so no early result is missed. Its arguments
    // are the path and the result code.
    QSignalSpy finished(m_pApp, &COndalisApp::openFinished);
    const QString server = m_pApp->InstanceChannel()->ServerPath();
    // The good record stands between bad ones, which shows that a failure before it does not stop
    // the rest.
    const QStringList paths = {twoFields, empty, good, noData};
    std::future<bool> sent = std::async(std::launch::async, [server, paths] { return CInstanceChannel::Send(server, paths); });
    ASSERT_TRUE(WaitUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    EXPECT_TRUE(sent.get());
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == paths.size() && !m_pApp->IsOpening(); }));
    ASSERT_TRUE(boxes.WaitForCount(1));
    // Time for any further box to come up.
    WaitUntil([&] { return boxes.Texts().size() > 1; }, 500);
    ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join(QStringLiteral(" | ")).toStdString();
    const QString text = boxes.Texts().front();

    // Keyed by path, so the checks do not depend on the order in which the files finish.
    QMap<QString, int> codes;
    for (const QList<QVariant>& args : finished)
        codes[args.at(0).toString()] = args.at(1).toInt();
    EXPECT_EQ(codes.value(twoFields), 5);
    EXPECT_EQ(codes.value(empty), 1);
    EXPECT_GT(codes.value(noData), 0);
    // QMap::value returns 0 for a missing int, which is also the code for success. The default of
    // -99 makes an unreported path fail here.
    EXPECT_EQ(codes.value(good, -99), 0);
    for (const QString& path : bad) {
        SCOPED_TRACE(path.toStdString());
        // For the shortened record, with code 5, the box must contain "twofields.cfg: 파일 오류:5".
        EXPECT_TRUE(text.contains(QStringLiteral("%1: 파일 오류:%2").arg(QFileInfo(path).fileName()).arg(codes.value(path))))
            << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("fine.cfg"))) << text.toStdString();

    COndalisDoc* opened = m_pApp->FindDocument(good);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->Record().Groups().IsEmpty());
}

TEST_F(InstanceTest, SocketLeftByACrashedInstanceIsTakenOver)
{
    // The path is asked for while the channel is still running, since the next line shuts that
    // instance down.
    const QString server = m_pApp->InstanceChannel()->ServerPath();
    m_pApp->ExitInstance();
    // What a crash leaves: a socket file that nobody listens on.
    QFile stale(server);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    CInstanceChannel channel;
    EXPECT_EQ(channel.Start({}), CInstanceChannel::Role::kPrimary);
    // The path must be the same as before, because later starts look for the running instance
    // there.
    EXPECT_EQ(channel.ServerPath(), server);
}

}  // namespace
