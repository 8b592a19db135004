/*
 * Runs the application object: it parses the command line, starts and ends the program, opens
 * records and reports errors. Each path to open is cleaned into an absolute one and queued, and
 * one record loads at a time. StartNextOpen takes a path, OnLoadFinished turns the loaded document
 * into an open one with a frame, and both pass the result to EndOpen before the next load begins.
 * Paths from another instance are marked in a set, so that their failures are gathered and shown
 * together. The cleaned path is the key shared by the queue, the sets and the encoding choices.
 */
#include "shell/OndalisApp.h"

#include "platform/InvalidArgException.h"
#include "record/ComtradeAssay.h"
#include "shell/AboutDlg.h"
#include "shell/ArchiveWindow.h"
#include "shell/ChildFrame.h"
#include "shell/CmdUI.h"
#include "shell/CommandTable.h"
#include "shell/Icons.h"
#include "shell/InstanceChannel.h"
#include "shell/MainFrame.h"
#include "shell/OndalisDoc.h"
#include "shell/PaneTabStyle.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <new>
#include <stdexcept>
#include <utility>

#ifndef ONDALIS_VERSION
// Used when the build defines no version. A definition from the build must be a string literal
// too, because it is pasted into QStringLiteral.
#define ONDALIS_VERSION "0.0"
#endif

// These two names also select the settings store in Settings(), so a change to either makes the
// program look for its saved state elsewhere.
const QString COndalisApp::kCompany = QStringLiteral("Halvorn Vuduvode Inc");
const QString COndalisApp::kAppName = QStringLiteral("Ondalis");

namespace {

constexpr int kProgressAfterMs = 400;  // a quick load shows no dialog at all

QString AskOpenPath(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // File names are case-sensitive here: "All Files" lets a record named *.CFG be chosen too.
    dialog.setNameFilters(COndalisApp::OpenNameFilters());
    // Cancelling gives an empty path, which OnFileOpen takes as nothing to open.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

// Makes one spelling of a path, so that paths can be compared as strings: "/data/a/../b.cfg"
// becomes "/data/b.cfg". A relative path is taken from the current directory. Symbolic links are
// not resolved, so a link and its target count as two files.
QString CleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

// OnFileOpen asks for a path through this function, so another one can take the dialog's place.
// With none set, the command opens nothing.
std::function<QString(QWidget*)> COndalisApp::s_fnAskOpenPath = AskOpenPath;

QStringList COndalisApp::OpenNameFilters()
{
    return {QStringLiteral("Ondalis Files (*.cfg *.cff)"), QStringLiteral("All Files (*)")};
}

COndalisApp::COndalisApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName(kCompany);
    setApplicationName(kAppName);
    setApplicationVersion(QStringLiteral(ONDALIS_VERSION));
    setWindowIcon(CIcons::Application());
    // The application takes ownership of the style.
    setStyle(new CPaneTabStyle);
}

COndalisApp::~COndalisApp()
{
    ExitInstance();
}

COndalisApp* COndalisApp::Instance()
{
    // Null when there is no application object or it is of another class.
    return qobject_cast<COndalisApp*>(QCoreApplication::instance());
}

std::unique_ptr<QSettings> COndalisApp::Settings()
{
    return std::make_unique<QSettings>(kCompany, kAppName);
}

// True means that the program may start with the options. False means that it should end, with the
// message to print and the exit code: 0 after help or version, 2 after a faulty command line. On
// true, message and exitCode are left as they were.
bool COndalisApp::ParseCommandLine(const QStringList& arguments, CStartOptions& options, QString& message, int& exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Viewer and analyser of COMTRADE fault records."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("End the program after MS milliseconds."),
                                       QStringLiteral("MS"));
    const QCommandLineOption alone(QStringLiteral("new-instance"),
                                   QStringLiteral("Do not hand the files to a viewer that is already running."));
    parser.addOption(quitAfter);
    parser.addOption(alone);
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Configuration files (.cfg) or single-file records (.cff) to open."),
                                 QStringLiteral("[files...]"));
    if (!parser.parse(arguments)) {
        message = parser.errorText();
        exitCode = 2;
        return false;
    }
    if (parser.isSet(help)) {
        message = parser.helpText();
        exitCode = 0;
        return false;
    }
    if (parser.isSet(version)) {
        message = QStringLiteral("%1 %2").arg(kAppName, QStringLiteral(ONDALIS_VERSION));
        exitCode = 0;
        return false;
    }
    if (parser.isSet(quitAfter)) {
        bool ok = false;
        options.m_nQuitAfterMs = parser.value(quitAfter).toInt(&ok);
        // "abc" fails the conversion and -5 is refused by the range. 0 is accepted, but
        // InitInstance sets a timer only for values above 0.
        if (!ok || options.m_nQuitAfterMs < 0) {
            message = QStringLiteral("--quit-after takes a number of milliseconds, not %1").arg(parser.value(quitAfter));
            exitCode = 2;
            return false;
        }
    }
    // The files are made absolute here because they may be handed to another process, whose
    // current directory can differ from this one's.
    options.m_bSingleInstance = !parser.isSet(alone);
    for (const QString& file : parser.positionalArguments())
        options.m_lstFiles.append(CleanAbsolute(file));
    return true;
}

// Looks for a running instance first, then reads the settings, builds the window and queues the
// files. kRun can be returned while the first record is still loading, since the loads go on from
// the event loop.
COndalisApp::StartResult COndalisApp::InitInstance(const CStartOptions& options)
{
    if (options.m_bSingleInstance) {
        m_pChannel = std::make_unique<CInstanceChannel>();
        switch (m_pChannel->Start(options.m_lstFiles)) {
        case CInstanceChannel::Role::kHandedOver:
            // The other instance has the files now, so this one stops before reading settings or
            // making a window.
            m_pChannel.reset();
            return StartResult::kHandedOver;
        case CInstanceChannel::Role::kStandalone:
            m_pChannel.reset();
            break;
        case CInstanceChannel::Role::kPrimary:
            connect(m_pChannel.get(), &CInstanceChannel::filesReceived, this, &COndalisApp::OnFilesHandedOver);
            break;
        }
    }
    {
        const std::unique_ptr<QSettings> settings = Settings();
        // The list is filled before the main window is constructed.
        m_recentFiles.ReadList(*settings);
    }
    // An optional look installed beside the program; without it the default style stays, silently.
    QFile skin(applicationDirPath() + QStringLiteral("/Styles/Vista.qss"));
    if (skin.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(skin.readAll()));
    m_pMainWnd = std::make_unique<CMainFrame>(this);
    // Without a window manager a maximised window keeps its size; the screen's size stands in.
    if (m_pMainWnd->screen() != nullptr && !m_pMainWnd->HasSavedGeometry())
        m_pMainWnd->setGeometry(m_pMainWnd->screen()->availableGeometry());
    if (options.m_bShow)
        m_pMainWnd->showMaximized();
    if (options.m_nQuitAfterMs > 0) {
        QTimer::singleShot(options.m_nQuitAfterMs, this, [this] {
            if (m_pMainWnd)
                m_pMainWnd->close();
            quit();
        });
    }
    for (const QString& file : options.m_lstFiles)
        OpenDocumentFile(file);
    return StartResult::kRun;
}

// Takes everything down in a fixed order: waiting work, the current load, the window, the
// documents, the channel. The destructor calls it again, and after an earlier call it finds the
// lists empty and the pointers null. The code passes through unchanged.
int COndalisApp::ExitInstance(int code)
{
    // Emptied first, so that a load ending during the steps below finds no next path to start.
    m_lstQueue.clear();
    m_setHandedOver.clear();
    m_lstHandedFailures.clear();
    m_lstHandedRepairable.clear();
    m_setOpenRepaired.clear();
    if (m_pProgress)
        delete m_pProgress.data();
    if (m_pOpening) {
        m_pOpening->CancelLoad();
        delete m_pOpening.data();
    }
    // The window goes while the documents still exist, because its frames and views refer to them.
    // Documents released on the way are only marked by deleteLater, and the posted deletions are
    // carried out just below.
    m_pMainWnd.reset();
    // Whatever the frames left behind: documents whose last view has just gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deleted from a copy with the member list already empty, so a RemoveDocument call made during
    // a deletion finds no entry and does not schedule the same document again.
    const QList<COndalisDoc*> documents = m_lstDocuments;
    m_lstDocuments.clear();
    qDeleteAll(documents);
    m_pChannel.reset();
    return code;
}

// Qt does not support exceptions passing through its event loop, so whatever an event handler
// throws is caught and reported here. The event then counts as not handled.
bool COndalisApp::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

// Gives a directly called function the same reporting as an event handler. It returns normally
// either way, so the caller cannot tell that fn was cut short.
void COndalisApp::Guard(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

void COndalisApp::ReportException(std::exception_ptr error)
{
    QString text;
    try {
        // Rethrown only to sort the error by type. The handlers run from the particular to the
        // general: std::bad_alloc derives from std::exception and would get the general text if
        // the two were swapped.
        std::rethrow_exception(error);
    } catch (const CInvalidArgException& e) {
        text = QStringLiteral("The command stopped at an improper argument (%1).").arg(QString::fromLocal8Bit(e.what()));
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("There is not enough memory to complete the command.");
    } catch (const std::exception& e) {
        text = QStringLiteral("The command could not be completed: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        text = QStringLiteral("The command could not be completed because of an unexpected error.");
    }
    // One report at a time: an error while the box is up (a repaint under it) is not shown again.
    if (m_bReporting)
        return;
    m_bReporting = true;
    QMessageBox box(QMessageBox::Critical, kAppName, text, QMessageBox::Ok, activeWindow());
    box.setObjectName(QStringLiteral("ExceptionReport"));
    box.exec();
    m_bReporting = false;
}

// Searches the open documents only. One that is still loading joins the list in AddDocument, which
// is why OpenDocumentFile checks m_pOpening separately.
COndalisDoc* COndalisApp::FindDocument(const QString& path) const
{
    const QString wanted = CleanAbsolute(path);
    for (COndalisDoc* document : m_lstDocuments)
        if (CleanAbsolute(document->GetPathName()) == wanted)
            return document;
    return nullptr;
}

// A path that is already open ends at once with its document's load code. One that is queued or
// loading is dropped, and its request ends with the earlier one. Anything else joins the queue.
void COndalisApp::OpenDocumentFile(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString file = CleanAbsolute(path);
    if (COndalisDoc* document = FindDocument(file)) {
        // Already open: its frame comes to the front, and the request is done.
        if (m_pMainWnd)
            m_pMainWnd->ActivateDocument(document);
        // No document is passed, so no failure is collected again, but the path still loses its
        // hand-over mark and cannot hold up the common report.
        EndOpen(file, document->GetLoadCode(), nullptr);
        return;
    }
    if (m_lstQueue.contains(file) || (m_pOpening && m_pOpening->m_strPath == file))
        return;
    m_lstQueue.append(file);
    StartNextOpen();
}

// Closes the document and opens its file anew with the given encoding. If the close is refused,
// nothing changes. The removal must come before the open, or FindDocument would find the old
// document and merely bring it forward.
void COndalisApp::ReopenWithEncoding(COndalisDoc* document, const QString& encoding)
{
    if (document == nullptr || document->IsLoading())
        return;
    const QString path = CleanAbsolute(document->GetPathName());
    if (!document->OnFileClose())
        return;
    // Its frames have closed; the document goes with them and no longer counts as open.
    RemoveDocument(document);
    m_mapEncodings.insert(path, encoding);
    OpenDocumentFile(path);
}

// Goes through the queue until a load is under way or no path is left. Paths that are already open
// or fail at once are settled inside the loop; OnLoadFinished calls again after a real load.
void COndalisApp::StartNextOpen()
{
    // A message box inside the loop runs events; a nested call would start a second load.
    if (m_bStartingOpen)
        return;
    m_bStartingOpen = true;
    while (!m_pOpening && !m_lstQueue.isEmpty()) {
        const QString path = m_lstQueue.takeFirst();
        // Checked again because a document may have come to have this path while it waited in the
        // queue.
        if (COndalisDoc* open = FindDocument(path)) {
            if (m_pMainWnd)
                m_pMainWnd->ActivateDocument(open);
            EndOpen(path, open->GetLoadCode(), nullptr);
            continue;
        }
        auto* document = new COndalisDoc(this);
        // These three settings must be in place before OnOpenDocument starts the load. The repair
        // mark and the encoding choice are removed as they are read, so a later ordinary open of
        // the same file does not inherit them.
        document->SetMessagesDeferred(m_setHandedOver.contains(path));
        document->SetRepairWithoutAsking(m_setOpenRepaired.remove(path));
        document->SetEncodingChoice(m_mapEncodings.take(path).toStdString());
        if (!document->OnOpenDocument(path, m_pMainWnd.get())) {
            m_recentFiles.Remove(path);
            WriteRecentFiles();
            // Comes before the delete because EndOpen reads the document's deferred message.
            EndOpen(path, CComtradeAssay::kCannotOpen, document);
            delete document;
            continue;
        }
        // Set once the load has started, which ends the loop. The connections below are made after
        // that start, so loadFinished has to arrive later, from the event loop, for the queue to
        // move on.
        m_pOpening = document;
        auto* progress = new QProgressDialog(QStringLiteral("Loading %1...").arg(QFileInfo(path).fileName()),
                                             QStringLiteral("Cancel"), 0, 1000, m_pMainWnd.get());
        progress->setObjectName(QStringLiteral("LoadProgress"));
        progress->setWindowTitle(kAppName);
        // Not modal: a modal dialog's setValue runs events re-entrantly, and the finished load would
        // delete the dialog inside its own call. The other records stay usable meanwhile.
        progress->setWindowModality(Qt::NonModal);
        progress->setMinimumDuration(kProgressAfterMs);
        // Reaching 1000 neither closes nor resets the dialog; CloseProgress alone removes it.
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setValue(0);
        m_pProgress = progress;
        connect(progress, &QProgressDialog::canceled, document, &COndalisDoc::CancelLoad);
        // The fraction is scaled to the dialog's range of 0 to 1000, so 0.374 gives 374. With the
        // dialog as context, the connection ends when it is deleted.
        connect(document, &COndalisDoc::loadProgress, progress, [progress](double fraction) {
            progress->setValue(static_cast<int>(fraction * 1000.0));
        });
        connect(document, &COndalisDoc::loadEnded, this, &COndalisApp::CloseProgress);
        connect(document, &COndalisDoc::loadFinished, this, [this, document](int code) { OnLoadFinished(document, code); });
    }
    m_bStartingOpen = false;
}

void COndalisApp::CloseProgress()
{
    // Gone at once: a dialog only hidden would still show itself once its delay is up, over the
    // load's message and in the middle of its modal loop.
    delete m_pProgress.data();
}

// Settles a load in one of two ways: the document is discarded after a cancel or an unreadable
// file, or it is kept and given a frame. Both end with EndOpen and then the next load.
void COndalisApp::OnLoadFinished(COndalisDoc* document, int code)
{
    CloseProgress();
    // Cleared before anything else is called, since StartNextOpen begins nothing while it is set.
    m_pOpening = nullptr;
    const QString path = document->m_strPath;
    if (code == CComtradeAssay::kLoadCancelled || code == CComtradeAssay::kCannotOpen) {
        // Cancelled by the user, or the file went away: no document.
        if (code == CComtradeAssay::kCannotOpen) {
            // Only a file that cannot be opened leaves the recent list; a cancelled one keeps its
            // entry.
            m_recentFiles.Remove(path);
            WriteRecentFiles();
        }
        // Deferred, because this runs inside the document's own signal and EndOpen still reads the
        // document.
        document->deleteLater();
        EndOpen(path, code, document);
        StartNextOpen();
        return;
    }
    // Loaded, or failed with its message shown: the document stays open, empty after a failure.
    AddDocument(document);
    m_recentFiles.Add(path);
    WriteRecentFiles();
    if (m_pMainWnd) {
        m_pMainWnd->CreateChildFrame(document);
        ShowRmsScaleProgress(document);
    }
    emit documentOpened(document);
    EndOpen(path, code, document);
    document->SetMessagesDeferred(false);  // its later messages are its own again
    StartNextOpen();
}

// Drops the waiting paths and cancels the current load. No openFinished is emitted for a dropped
// path.
void COndalisApp::CancelOpening()
{
    for (const QString& path : std::as_const(m_lstQueue)) {
        // A mark left behind would keep the set from becoming empty, and the common report would
        // never appear.
        m_setHandedOver.remove(path);
        m_setOpenRepaired.remove(path);
    }
    m_lstQueue.clear();
    // Failures collected earlier may have been waiting only for the dropped paths. If a
    // handed-over record is still loading, its own EndOpen brings the report.
    ReportHandedOverFailures();
    if (m_pOpening)
        m_pOpening->CancelLoad();
}

void COndalisApp::ShowRmsScaleProgress(COndalisDoc* document)
{
    // The record is already on the screen; its RMS scales follow, in the status bar's message pane.
    if (!document->IsComputingRmsScale())
        return;
    // The pane may go before the document does, so it is held weakly and is also the context of
    // the connections.
    QPointer<QLabel> pane = m_pMainWnd->MessagePane();
    const QString name = QFileInfo(document->m_strPath).fileName();
    auto show = [pane, name](double fraction) {
        if (pane)
            pane->setText(QStringLiteral("Computing the RMS scales of %1: %2%").arg(name).arg(static_cast<int>(fraction * 100.0)));
    };
    show(0.0);
    connect(document, &COndalisDoc::rmsScaleProgress, pane, show);
    connect(document, &COndalisDoc::rmsScaleReady, pane, [pane] { pane->setText(QStringLiteral("Ready")); });
    // Closed before its scales are in: the computation stops with the record, and so does the message.
    connect(document, &QObject::destroyed, pane, [pane, name] {
        // Several records share the pane. If it now shows another record's progress, that text is
        // left alone.
        if (pane->text().contains(name))
            pane->setText(QStringLiteral("Ready"));
    });
}

// From here the document counts as open. It stays until its last view closes, and a change of its
// path adds the new path to the recent list.
void COndalisApp::AddDocument(COndalisDoc* document)
{
    m_lstDocuments.append(document);
    connect(document, &COndalisDoc::lastViewClosed, this, [this, document] { RemoveDocument(document); });
    connect(document, &COndalisDoc::pathChanged, this, [this](const QString& path) {
        m_recentFiles.Add(path);
        WriteRecentFiles();
    });
}

// Discards the failed document and opens the file again with repair allowed in advance. With no
// document for the path it goes straight to the open.
void COndalisApp::ReopenRepaired(const QString& path)
{
    // Its frames already show the empty record, and a view keeps the record it was made for: the
    // document goes, and a new one reads the file again.
    COndalisDoc* failed = FindDocument(path);
    if (failed != nullptr) {
        // The document now at this path did not fail on a file error, so it is kept.
        if (failed->GetLoadCode() <= 0)
            return;
        // Taken off the list before its frames close, so that RemoveDocument does nothing when the
        // last view goes and FindDocument no longer finds it.
        m_lstDocuments.removeAll(failed);
        if (m_pMainWnd)
            for (CChildFrame* frame : m_pMainWnd->ChildFrames())
                if (frame->GetDocument() == failed)
                    frame->CloseWithoutAsking();
        failed->deleteLater();
    }
    // Has to precede the open, which may start the load at once and read the mark.
    m_setOpenRepaired.insert(path);
    OpenDocumentFile(path);
}

// Can be called twice for one document, as ReopenWithEncoding may do after the last view has
// closed: only the call that finds it in the list schedules the deletion. That is deferred because
// the call can come from the document's own signal.
void COndalisApp::RemoveDocument(COndalisDoc* document)
{
    if (m_lstDocuments.removeAll(document) > 0)
        document->deleteLater();
}

void COndalisApp::WriteRecentFiles()
{
    const std::unique_ptr<QSettings> settings = Settings();
    m_recentFiles.WriteList(*settings);
}

// Stops at the first document that returns false. Those dealt with before it are not undone.
bool COndalisApp::SaveAllModified()
{
    for (COndalisDoc* document : m_lstDocuments)
        if (!document->SaveModified())
            return false;
    return true;
}

// Brings the window forward and opens the files from another instance; an empty list only does the
// former. All paths are marked before the first is opened, or one that ended at once would find
// the set empty and report too early.
void COndalisApp::OnFilesHandedOver(const QStringList& paths)
{
    if (m_pMainWnd) {
        if (m_pMainWnd->isMinimized())
            m_pMainWnd->showMaximized();
        m_pMainWnd->raise();
        m_pMainWnd->activateWindow();
    }
    // Their messages wait until all of them are done, so that failures come up in one box.
    for (const QString& path : paths)
        if (!path.isEmpty())
            m_setHandedOver.insert(CleanAbsolute(path));
    for (const QString& path : paths)
        OpenDocumentFile(path);
}

// Every request that reaches an end passes through here once, whether it succeeded or not. It
// clears the hand-over mark, keeps the failure text, emits openFinished, and reports when the last
// marked path is done.
void COndalisApp::EndOpen(const QString& path, int code, const COndalisDoc* document)
{
    const bool handedOver = m_setHandedOver.remove(path);
    if (handedOver && document != nullptr && !document->DeferredMessage().isEmpty()) {
        m_lstHandedFailures.append({QFileInfo(path).fileName(), document->DeferredMessage()});
        // Holds the kind of the latest failure only, which is enough because the report reads it
        // just when there is a single failure.
        m_bHandedFailureFileError = code > 0;
        // Repair is offered only where the file had an error and the tolerant reading gave code 0.
        if (code > 0 && document->TolerantCode() == 0)
            m_lstHandedRepairable.append(path);
    }
    emit openFinished(path, code);
    if (handedOver)
        ReportHandedOverFailures();
}

// Waits until no handed-over path is outstanding, then posts one report. The zero timer lets the
// box run from the event loop instead of inside the opening of a record.
void COndalisApp::ReportHandedOverFailures()
{
    if (!m_setHandedOver.isEmpty() || m_lstHandedFailures.isEmpty() || m_bHandedReportPosted)
        return;
    m_bHandedReportPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_bHandedReportPosted = false;
        // The lists are emptied before the box opens, so failures that come in while it is up form
        // a new report of their own.
        const QList<QPair<QString, QString>> failures = std::exchange(m_lstHandedFailures, {});
        const QStringList repairable = std::exchange(m_lstHandedRepairable, {});
        // The lists can be cleared between the posting and this call, as ExitInstance does.
        if (failures.isEmpty())
            return;
        QString text;
        QString details;
        QMessageBox::Icon icon = QMessageBox::Warning;
        QString name = QStringLiteral("LoadErrors");
        if (failures.size() == 1) {
            // One failure looks as it would for a record opened here.
            text = failures.front().second;
            if (m_bHandedFailureFileError) {
                // The code as its own box shows it, what it means under it.
                details = text.section(QLatin1Char('\n'), 1);
                text = text.section(QLatin1Char('\n'), 0, 0);
                icon = QMessageBox::NoIcon;
                name = QStringLiteral("LoadError");
            }
        } else {
            QStringList lines{QStringLiteral("%1 records could not be opened:").arg(failures.size())};
            for (const auto& [file, message] : failures)
                lines.append(QStringLiteral("%1: %2").arg(file, QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '))));
            text = lines.join(QLatin1Char('\n'));
        }
        QMessageBox box(icon, kAppName, text, QMessageBox::Ok, m_pMainWnd.get());
        box.setObjectName(name);
        box.setInformativeText(details);
        // One button serves all repairable records of the report. OK stays the default, so Enter
        // alone does not start a repair.
        QPushButton* repair = repairable.isEmpty() ? nullptr : box.addButton(COndalisDoc::kOpenRepairedText, QMessageBox::AcceptRole);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
        if (repair != nullptr && box.clickedButton() == repair)
            for (const QString& path : repairable)
                ReopenRepaired(path);
    });
}

namespace {

// One archive window for the main window, brought up again when open.
void ShowArchiveWindow(QWidget* mainWindow, CArchiveWindow::OpenRecordFn open)
{
    // The window is found as a child of the main window, so no pointer to it is kept. A window
    // that is already there keeps its first open function, and the one passed in is not used.
    CArchiveWindow* window = mainWindow ? mainWindow->findChild<CArchiveWindow*>() : nullptr;
    if (!window)
        window = new CArchiveWindow(std::move(open), mainWindow);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void COndalisApp::OnFileOpen()
{
    const QString path = s_fnAskOpenPath ? s_fnAskOpenPath(m_pMainWnd.get()) : QString();
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void COndalisApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainWnd.get());
    dialog.exec();
}

// Carries out the commands that belong to the application. False tells the caller that the id is
// not one of them.
bool COndalisApp::OnCmdMsg(int id)
{
    switch (id) {
    case cmd::kFileOpen:
        OnFileOpen();
        return true;
    case cmd::kAppAbout:
        OnAppAbout();
        return true;
    case cmd::kFileArchive:
        ShowArchiveWindow(m_pMainWnd.get(), [this](const QString& path) { OpenDocumentFile(path); });
        return true;
    case cmd::kAppExit:
        // Exit goes through the window's close event, so it can still be refused there.
        if (m_pMainWnd)
            m_pMainWnd->close();
        return true;
    default:
        return false;
    }
}

// Names the same ids as OnCmdMsg, and the two lists must be kept in step. These commands are
// enabled whether or not a record is open.
bool COndalisApp::OnUpdateCmdUI(int id, CCmdUI& ui) const
{
    switch (id) {
    case cmd::kFileOpen:
    case cmd::kFileArchive:
    case cmd::kAppAbout:
    case cmd::kAppExit:
        ui.Enable();
        return true;
    default:
        return false;
    }
}
