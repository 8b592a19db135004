#pragma once

#include "cli/RecordGenerator.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class CChildFrame;
class CMainFrame;
class COndalisApp;
class COndalisDoc;
class COndalisView;

// Processes events until done() holds or the time is up; returns done().
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// Answers every message box that comes up while it lives: records its text and presses the button
// (by default the box's default button, else its first one).
class CMessageBoxCatcher {
public:
    explicit CMessageBoxCatcher(int button = 0);
    // Presses the button with this text where a box has one, else as above.
    explicit CMessageBoxCatcher(const QString& buttonText);
    ~CMessageBoxCatcher();
    const QStringList& Texts() const { return m_lstTexts; }
    // Each box's informative text, and the texts of its buttons, in the order of Texts().
    const QStringList& Details() const { return m_lstDetails; }
    const QList<QStringList>& ButtonTexts() const { return m_lstButtons; }
    bool WaitForCount(int n, int timeoutMs = 10000) const;

private:
    void Start();

    int m_nButton;
    QString m_strButtonText;
    QStringList m_lstTexts;
    QStringList m_lstDetails;
    QList<QStringList> m_lstButtons;
    std::unique_ptr<QTimer> m_pTimer;
};

// Every viewer test: its own settings folder and temporary folder; the application started with a
// shown main window and no single-instance channel, and taken down afterwards.
class CShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the main window (again, after Restart's ExitInstance).
    void Start(bool singleInstance = false);
    // Takes the application down as a close of the main window does, and starts it again.
    void Restart();

    // A synthetic record BASE.cfg, .dat, .hdr in the temporary folder; returns the .cfg path.
    QString MakeRecord(const QString& base, int analog = 3, int digital = 2, double duration = 0.2, bool binary = true);
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Opens a record through the application and waits for its frame; null when no document came.
    // Opens path and waits for the load to end, at most timeoutMs.
    COndalisDoc* Open(const QString& path, int* code = nullptr, int timeoutMs = 10000);
    CMainFrame* Frame() const;
    CChildFrame* ActiveChild() const;
    COndalisView* ActiveView() const;
    // Runs a command as a menu or toolbar click does.
    void Command(int id) const;

    COndalisApp* m_pApp = nullptr;
    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;
};
