#pragma once

#include "shell/OndalisDoc.h"
#include "shell/RecentFileList.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QPair>
#include <QProgressDialog>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class CInstanceChannel;
class CMainFrame;
struct CCmdUI;

// The application: start-up, the open documents and the one queue in which records are opened, and
// the single place where an exception from a command or an event is reported.
class COndalisApp : public QApplication {
    Q_OBJECT
public:
    struct CStartOptions {
        QStringList m_lstFiles;
        bool m_bSingleInstance = true;
        bool m_bShow = true;
        int m_nQuitAfterMs = 0;  // ends the program after this long (screenshots, smoke tests)
    };
    enum class StartResult {
        kRun,         // the main window is up
        kHandedOver,  // a running instance took the files; nothing more to do
    };

    static const QString kCompany;
    static const QString kAppName;

    COndalisApp(int& argc, char** argv);
    ~COndalisApp() override;
    static COndalisApp* Instance();

    // Reads the command line; false (with the text to print) for bad usage or --help/--version,
    // exitCode then says how to end.
    static bool ParseCommandLine(const QStringList& arguments, CStartOptions& options, QString& message, int& exitCode);

    StartResult InitInstance(const CStartOptions& options);
    // Closes every window and document without asking and stops listening; the instance can start again.
    int ExitInstance(int code = 0);

    bool notify(QObject* receiver, QEvent* event) override;
    // Shows what went wrong in a message box; the program goes on.
    void ReportException(std::exception_ptr error);
    // Runs fn, reporting an exception instead of letting it through the caller.
    void Guard(const std::function<void()>& fn);

    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }
    CRecentFileList& RecentFiles() { return m_recentFiles; }
    CInstanceChannel* InstanceChannel() const { return m_pChannel.get(); }
    const QList<COndalisDoc*>& Documents() const { return m_lstDocuments; }
    COndalisDoc* FindDocument(const QString& path) const;

    // Opens a record: an open one is brought to the front, else it is loaded (one load at a time,
    // with a progress dialog that can cancel it) and shown in a new frame.
    void OpenDocumentFile(const QString& path);
    // File > Reopen with Encoding: closes the document (asking to save it first) and opens its record
    // again with the texts read in encoding (an iconv name; "" finds it again).
    void ReopenWithEncoding(COndalisDoc* document, const QString& encoding);
    bool IsOpening() const { return m_pOpening != nullptr || !m_lstQueue.isEmpty(); }
    QProgressDialog* ProgressDialog() const { return m_pProgress; }
    // Stops the running load and forgets the queued ones.
    void CancelOpening();
    // Asks about every modified document; false when the user cancelled.
    bool SaveAllModified();

    void OnFileOpen();
    void OnAppAbout();
    bool OnCmdMsg(int id);
    bool OnUpdateCmdUI(int id, CCmdUI& ui) const;

    // Where settings go: the company key and the application name.
    static std::unique_ptr<class QSettings> Settings();

    // The file types File Open offers: records (.cfg and single-file .cff), then every file.
    static QStringList OpenNameFilters();
    // Asks for the record to open; tests replace it. Empty cancels.
    static std::function<QString(QWidget* parent)> s_fnAskOpenPath;

signals:
    // A document's frame is up (its load succeeded, or failed with the message shown).
    void documentOpened(COndalisDoc* document);
    // Every open request ends here: code 0, a file-error code, or a negative code (cancelled,
    // unreadable); for a record already open, the code of its load.
    void openFinished(const QString& path, int code);

private:
    void StartNextOpen();
    void CloseProgress();
    void OnLoadFinished(COndalisDoc* document, int code);
    void OnFilesHandedOver(const QStringList& paths);
    // Every open request ends here: gathers a handed-over record's kept message, then openFinished.
    void EndOpen(const QString& path, int code, const COndalisDoc* document);
    // Once no handed-over record is left to open: their failures in one box (posted, so the queue
    // never waits behind it).
    void ReportHandedOverFailures();
    void AddDocument(COndalisDoc* document);
    // Closes a failed document's frames and opens its file again, with repairs and no question.
    void ReopenRepaired(const QString& path);
    void ShowRmsScaleProgress(COndalisDoc* document);
    void RemoveDocument(COndalisDoc* document);
    void WriteRecentFiles();

    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<CInstanceChannel> m_pChannel;
    CRecentFileList m_recentFiles{4};
    QList<COndalisDoc*> m_lstDocuments;
    QStringList m_lstQueue;
    QPointer<COndalisDoc> m_pOpening;
    QPointer<QProgressDialog> m_pProgress;
    bool m_bReporting = false;
    bool m_bStartingOpen = false;
    // Records handed over the socket and not yet opened, and the messages of those that failed.
    QSet<QString> m_setHandedOver;
    QList<QPair<QString, QString>> m_lstHandedFailures;  // file name, message
    bool m_bHandedFailureFileError = false;              // the one failure is a file-error code
    bool m_bHandedReportPosted = false;
    QStringList m_lstHandedRepairable;  // the failed ones the tolerant reading can show
    QSet<QString> m_setOpenRepaired;     // to open with repairs without asking
    QHash<QString, QString> m_mapEncodings;  // to open with the texts in that encoding
};
