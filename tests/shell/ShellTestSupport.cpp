/*
 * Runs the real application inside a test process and drives it through its commands, with no user
 * present. SetUp points the settings at a private folder before it starts the application, and
 * TearDown shuts it down again. Waiting goes through WaitUntil, which keeps the event loop
 * turning, so loads, timers and message boxes proceed while a test waits. Message boxes are
 * answered by a polling timer that records their texts first.
 */
#include "ShellTestSupport.h"

#include "shell/ChildFrame.h"
#include "shell/CommandBars.h"
#include "shell/MainFrame.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

// Returns at once, without handling events, if the condition already holds. After the timeout it
// is tested one last time, so a result from the last pass still counts; a slow event handler can
// stretch the wait beyond timeoutMs.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // As the event loop of a running program does; processEvents alone leaves them queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qSleep(2);
    }
    return true;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A failed ASSERT leaves only this function, so the calling test goes on with the failure
// recorded.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

CMessageBoxCatcher::CMessageBoxCatcher(int button) : m_nButton(button), m_pTimer(std::make_unique<QTimer>())
{
    Start();
}

// The zero button makes the choice go by text, which must match exactly, including a mnemonic's
// ampersand.
CMessageBoxCatcher::CMessageBoxCatcher(const QString& buttonText)
    : m_nButton(0), m_strButtonText(buttonText), m_pTimer(std::make_unique<QTimer>())
{
    Start();
}

void CMessageBoxCatcher::Start()
{
    m_pTimer->setInterval(20);
    QObject::connect(m_pTimer.get(), &QTimer::timeout, [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // The timer can tick again while a box is still visible; the mark on the box itself
            // keeps it from being recorded and pressed twice, even by another catcher.
            if (box == nullptr || !box->isVisible() || box->property("caught").toBool())
                continue;
            box->setProperty("caught", true);
            m_lstTexts.append(box->text());
            m_lstDetails.append(box->informativeText());
            QStringList buttons;
            QAbstractButton* named = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                buttons.append(button->text());
                if (!m_strButtonText.isEmpty() && button->text() == m_strButtonText)
                    named = button;
            }
            m_lstButtons.append(buttons);
            // The wanted button comes first, then the default one, then the first in the list.
            // With Yes wanted and a box that has only OK, button() gives null and OK is pressed,
            // so the box does not stay open.
            QAbstractButton* press = m_nButton != 0 ? box->button(static_cast<QMessageBox::StandardButton>(m_nButton)) : named;
            if (press == nullptr)
                press = box->defaultButton();
            if (press == nullptr && !box->buttons().isEmpty())
                press = box->buttons().front();
            if (press != nullptr)
                press->click();
        }
    });
    m_pTimer->start();
}

CMessageBoxCatcher::~CMessageBoxCatcher() = default;

bool CMessageBoxCatcher::WaitForCount(int n, int timeoutMs) const
{
    return WaitUntil([&] { return m_lstTexts.size() >= n; }, timeoutMs);
}

void CShellTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_settingsDir.isValid());
    // Must come before Start, because the path applies only to QSettings objects created
    // afterwards.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    m_pApp = COndalisApp::Instance();
    ASSERT_NE(m_pApp, nullptr);
    Start();
}

void CShellTest::TearDown()
{
    if (m_pApp != nullptr)
        m_pApp->ExitInstance();
    COndalisDoc::s_fnAskSaveAsPath = nullptr;
    COndalisApp::s_fnAskOpenPath = nullptr;
}

void CShellTest::Start(bool singleInstance)
{
    COndalisApp::CStartOptions options;
    options.m_bSingleInstance = singleInstance;
    ASSERT_EQ(m_pApp->InitInstance(options), COndalisApp::StartResult::kRun);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    // Shortcuts work in the active window; without a window manager nobody else activates it.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
}

// The settings folder stays the same, so the second start reads what the first run saved, within
// one process.
void CShellTest::Restart()
{
    Frame()->close();
    m_pApp->ExitInstance();
    Start();
}

QString CShellTest::MakeRecord(const QString& base, int analog, int digital, double duration, bool binary)
{
    CGenerateSettings settings;
    settings.m_nAnalog = analog;
    settings.m_nDigital = digital;
    settings.m_dDuration = duration;
    settings.m_bBinary = binary;
    const CRecordGenerator generator(settings);
    const QString path = Path(base);
    EXPECT_TRUE(generator.WriteFiles(QFile::encodeName(path).toStdString()));
    return path + QStringLiteral(".cfg");
}

// Returns null on a timeout, and then code is left untouched. A finished load sets code even if no
// document is found for the path.
COndalisDoc* CShellTest::Open(const QString& path, int* code, int timeoutMs)
{
    // The spy is connected before the open call, so a signal sent during that call is counted too.
    QSignalSpy finished(m_pApp, &COndalisApp::openFinished);
    m_pApp->OpenDocumentFile(path);
    if (!WaitUntil([&] { return finished.count() > 0; }, timeoutMs))
        return nullptr;
    if (code != nullptr)
        *code = finished.front().at(1).toInt();
    return m_pApp->FindDocument(path);
}

CMainFrame* CShellTest::Frame() const
{
    return m_pApp->MainFrame();
}

CChildFrame* CShellTest::ActiveChild() const
{
    return Frame()->ActiveChild();
}

COndalisView* CShellTest::ActiveView() const
{
    CChildFrame* child = ActiveChild();
    return child != nullptr ? child->GetActiveView() : nullptr;
}

void CShellTest::Command(int id) const
{
    // Brings the enabled states up to date first, since a disabled command fails the test instead
    // of being triggered.
    Frame()->UpdateCommandUI();
    QAction* action = Frame()->CommandBars()->Action(id);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << "command " << id << " is disabled";
    action->trigger();
}
