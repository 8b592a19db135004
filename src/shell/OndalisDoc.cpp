/*
 * Takes one record from its path on disk to a shown, saved and closed document. A load checks the
 * file, hands it to a background loader, and comes back through one handler that picks between the
 * strictly read record and a repaired one, then starts the RMS work and reports the end. The
 * background workers are bound to the record held at the time they are made, so they are dropped
 * before a new load or before that record is replaced. Phase sets and the summary are worked out
 * on demand and forgotten at the next load. Saving writes back configuration bytes kept from the
 * load, after checks that protect the files of the open records.
 */
#include "shell/OndalisDoc.h"

#include "model/AnalogObj.h"
#include "platform/File.h"
#include "power/PhaseSetFinder.h"
#include "record/CompanionFile.h"
#include "record/CursorAnalysis.h"
#include "record/TolerantReading.h"
#include "shell/CursorWorker.h"
#include "shell/OndalisApp.h"
#include "shell/PhaseSetStore.h"
#include "shell/RecordLoader.h"
#include "shell/RmsWorker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

const QString kFilter = QStringLiteral("Ondalis Files (*.cfg)");

QString AppTitle()
{
    return QStringLiteral("Ondalis");
}

QString AskSaveAsPath(QWidget* parent, const QString& suggested)
{
    QFileDialog dialog(parent, QString(), suggested, kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: "fault7" comes back as "fault7.cfg".
    dialog.setDefaultSuffix(QStringLiteral("cfg"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

}  // namespace

std::function<QString(QWidget*, const QString&)> COndalisDoc::s_fnAskSaveAsPath = AskSaveAsPath;
const QString COndalisDoc::kOpenRepairedText = QStringLiteral("Open with repairs");

namespace {

// Turns a bare phrase into a line for a message box: "file is open" becomes "File is open.". The
// empty check keeps sentence[0] from being reached on an empty string, which then gives just a
// full stop.
QString Sentence(const std::string& text)
{
    QString sentence = QString::fromStdString(text);
    if (!sentence.isEmpty())
        sentence[0] = sentence[0].toUpper();
    return sentence + QLatin1Char('.');
}

QString RepairCount(std::size_t n)
{
    return n == 1 ? QStringLiteral("1 repair") : QStringLiteral("%1 repairs").arg(n);
}

}  // namespace

COndalisDoc::COndalisDoc(QObject* parent) : QObject(parent) {}

// Defined here because the header only forward-declares the loader and the workers, and unique_ptr
// needs their full types to delete them. Members go in reverse order of declaration, so the
// workers and the loader are destroyed before the two graphs declared ahead of them.
COndalisDoc::~COndalisDoc() = default;

// Also returns false while a load is running, when the record must not be read yet.
bool COndalisDoc::AnalyseCursorLater(int cursor)
{
    if (IsLoading() || !CCursorAnalysis::IsLong(Record(), m_nCursorAnalysisThreshold))
        return false;
    // One worker serves all cursors. It is made at the first long analysis and kept until a load
    // or a switch to the repaired record drops it, since it is tied to the record passed here.
    if (!m_pCursorWorker) {
        m_pCursorWorker = std::make_unique<CCursorWorker>(Record());
        connect(m_pCursorWorker.get(), &CCursorWorker::valuesReady, this, &COndalisDoc::cursorValuesReady);
    }
    m_pCursorWorker->Start(cursor);
    return true;
}

bool COndalisDoc::StopCursorAnalysis(int cursor)
{
    return m_pCursorWorker && m_pCursorWorker->Stop(cursor);
}

bool COndalisDoc::IsAnalysingCursor(int cursor) const
{
    return m_pCursorWorker && m_pCursorWorker->IsRunning(cursor);
}

bool COndalisDoc::OnNewDocument()
{
    m_pGraph->m_record.Reset();
    m_pGraph->m_record.DeleteGroups();
    m_bModified = false;
    return true;
}

// The pointer given at opening is a QPointer and turns null when its widget is destroyed, so a
// late message falls back to the active window; if there is none either, the box has no parent.
QWidget* COndalisDoc::MessageParent() const
{
    if (m_pMessageParent)
        return m_pMessageParent;
    return QApplication::activeWindow();
}

bool COndalisDoc::OnOpenDocument(const QString& path, QWidget* messageParent)
{
    m_pMessageParent = messageParent;
    // Reading is all a load needs, so a record marked read-only opens like any other.
    // Checked the way the load opens it: a FIFO or a device must neither block nor pass.
    CFile file;
    if (!file.Open(QFile::encodeName(path).toStdString())) {
        // Copied at once, because the file queries below may overwrite errno.
        const int error = errno;
        const QFileInfo info(path);
        const QString reason = info.exists() && !info.isFile() ? QStringLiteral("It is not a regular file.")
                                                               : QString::fromLocal8Bit(std::strerror(error));
        Report(QStringLiteral("Cannot open \"%1\".\n%2").arg(QDir::toNativeSeparators(path), reason), false);
        // No load starts on this path and loadFinished is not emitted, so the return value and
        // this code are how the caller learns of the failure.
        m_nLoadCode = CComtradeAssay::kCannotOpen;
        return false;
    }
    file.Close();
    SetPathName(QFileInfo(path).absoluteFilePath());
    m_bModified = false;
    // The two paths start out equal and part at Save As: m_strPath stays on the file the record
    // was read from, while m_strPathName follows the last save.
    m_strPath = m_strPathName;
    LoadRecord();
    return true;
}

std::size_t COndalisDoc::RmsBlockLimit()
{
    // Ondalis/RmsBlockCacheMiB: what the RMS blocks of one record may keep, in MiB.
    const std::unique_ptr<QSettings> settings = COndalisApp::Settings();
    bool ok = false;
    const qlonglong mib = settings->value(QStringLiteral("Ondalis/RmsBlockCacheMiB")).toLongLong(&ok);
    // A missing or non-numeric setting leaves ok false and, like a negative one, gives the
    // default. Zero is accepted as a limit of zero bytes.
    if (!ok || mib < 0)
        return CRmsBlockBudget::kDefaultBytes;
    // Capping at 2^40 MiB before the shift keeps the result at 2^60 bytes or less, which fits a
    // 64-bit size_t. A setting of 256 gives 256 << 20 = 268435456 bytes.
    return static_cast<std::size_t>(std::min<qlonglong>(mib, qlonglong {1} << 40)) << 20;
}

// Does nothing while a load is running. Otherwise it clears what hangs on the former record,
// prepares one or two graphs and starts the loader; the result arrives in OnRecordLoaded.
void COndalisDoc::LoadRecord()
{
    if (IsLoading())
        return;
    // The workers read the record that the loader is about to fill, so they must be gone before it
    // starts.
    m_pRmsWorker.reset();
    m_pCursorWorker.reset();
    m_bRepaired = false;
    // The old loader may still hold the address of the former repair target, so it goes before
    // m_pRepaired is replaced below. With views present no second graph is made, as OpenRepaired
    // would refuse it anyway.
    m_pLoader.reset();
    // The tolerant reading follows a strict one that fails, into a record of its own, so that the
    // failed record stays as it was read unless the user takes the repaired one.
    m_pRepaired = m_lstViews.isEmpty() ? std::make_unique<CGraphObj>() : nullptr;
    // The record shows as soon as it is read; its RMS work follows in the background.
    for (CGraphObj* graph : {m_pGraph.get(), m_pRepaired.get()}) {
        if (graph == nullptr)
            continue;
        graph->m_record.SetEncodingChoice(m_strEncodingChoice);
        graph->m_record.SetDeferMaxRms(true);
        graph->m_record.SetRmsBlockLimit(RmsBlockLimit());
    }
    m_pLoader = std::make_unique<CRecordLoader>(m_pGraph->m_record);
    if (m_pRepaired)
        m_pLoader->SetRepairTarget(&m_pRepaired->m_record);
    connect(m_pLoader.get(), &CRecordLoader::progressChanged, this, &COndalisDoc::loadProgress);
    connect(m_pLoader.get(), &CRecordLoader::finished, this, &COndalisDoc::OnRecordLoaded);
    // Started last: the record's settings, the repair target and the connections must be in place
    // before the reading begins.
    m_pLoader->Start(QFile::encodeName(m_strPath).toStdString());
}

void COndalisDoc::CancelLoad()
{
    if (m_pLoader)
        m_pLoader->Cancel();
}

bool COndalisDoc::IsLoading() const
{
    return m_pLoader && m_pLoader->IsRunning();
}

bool COndalisDoc::IsComputingRmsScale() const
{
    return m_pRmsWorker && m_pRmsWorker->IsComputingScale();
}

bool COndalisDoc::IsRmsWorkPending() const
{
    return m_pRmsWorker && !m_pRmsWorker->IsIdle();
}

// Requests are dropped when there is no worker, that is, before a load has succeeded.
void COndalisDoc::RequestRmsBlocks(const std::vector<CComtradeAssay::RmsRequest>& requests)
{
    if (m_pRmsWorker && !requests.empty())
        m_pRmsWorker->RequestBlocks(requests);
}

void COndalisDoc::StartRmsWork()
{
    m_pRmsWorker = std::make_unique<CRmsWorker>(m_pGraph->m_record);
    connect(m_pRmsWorker.get(), &CRmsWorker::scaleProgress, this, &COndalisDoc::rmsScaleProgress);
    // With this as the context object the lambda runs in the document's thread, so the record's
    // scales are written there, and the connection ends with the document.
    connect(m_pRmsWorker.get(), &CRmsWorker::scaleComputed, this,
            [this](const CRmsScales& scales) { m_pGraph->m_record.ApplyMaxRms(scales); });
    connect(m_pRmsWorker.get(), &CRmsWorker::scaleReady, this, [this] {
        emit rmsScaleReady();
        UpdateAllViews(nullptr);
    });
    connect(m_pRmsWorker.get(), &CRmsWorker::blocksReady, this, &COndalisDoc::rmsBlocksReady);
    // The worker is made even when the scales are already known, because RequestRmsBlocks needs it
    // too.
    if (!m_pGraph->m_record.IsMaxRmsReady())
        m_pRmsWorker->StartScale();
}

// Copies the loader's findings into the document, where they outlast the loader. It must run
// before anything asks CanOpenRepaired, which depends on the tolerant code set here.
void COndalisDoc::TakeRepairResult()
{
    m_strictError = m_pLoader->StrictError();
    m_nTolerantCode = m_pLoader->TolerantCode();
    m_repairs = m_pLoader->Repairs();
    // A reading that cannot show the record is not kept; its repairs are.
    if (m_nTolerantCode != 0)
        m_pRepaired.reset();
}

// The order matters: the repair result and the load code are stored first, because the messages
// and the offer to repair read them; the cached phase sets and summary are dropped before
// loadEnded, so that a listener asking for them gets those of the new record. A negative code not
// named in the branches ends without a message.
void COndalisDoc::OnRecordLoaded(int code, const QString& error)
{
    TakeRepairResult();
    m_foundSystem.reset();
    m_powerSystem.reset();
    m_summary.reset();
    m_nLoadCode = code;
    if (code == 0)
        StartRmsWork();
    emit loadEnded(code);
    bool repaired = false;
    if (code == CComtradeAssay::kCannotOpen) {
        // The file went away (or was replaced by something that is no regular file) after the check.
        Report(QStringLiteral("Cannot open \"%1\".").arg(QDir::toNativeSeparators(m_strPath)), false);
    } else if (code == CComtradeAssay::kOutOfMemory) {
        Report(QStringLiteral("Not enough memory to load \"%1\".").arg(QDir::toNativeSeparators(m_strPath)), false);
    } else if (code == CRecordLoader::kLoadFailed) {
        Report(error, false);
    } else if (code > 0) {
        const QString text = QString::asprintf("파일 오류:%d", code);
        // Opening with repairs unasked comes before deferring, so a record marked for it opens
        // even while messages are held back. If that is not possible, the failure is either kept
        // for the caller or shown with the choice to repair.
        if (m_bRepairWithoutAsking && CanOpenRepaired())
            repaired = OpenRepaired();
        else if (m_bDeferMessages)
            Report(text + QLatin1Char('\n') + FailureDetails(), true);
        else
            repaired = AskOpenRepaired(text, FailureDetails()) && OpenRepaired();
    } else if (code == 0 && HasTruncatedFractions()) {
        repaired = OfferExactValues();
    }
    // A repaired record that was not taken is freed here, after which CanOpenRepaired answers
    // false until another load.
    if (!repaired)
        m_pRepaired.reset();
    // Stamped after the choice, so the stamp belongs to the record the document keeps. The signal
    // below sends m_nLoadCode and not code: if a strict reading fails with 3 and the user takes
    // the repairs, loadEnded has said 3 but loadFinished says 0.
    StampDataFile();
    emit loadFinished(m_nLoadCode);
}

bool COndalisDoc::AskOpenRepaired(const QString& text, const QString& details, const QString& name)
{
    QMessageBox box(QMessageBox::NoIcon, AppTitle(), text, QMessageBox::Ok, MessageParent());
    box.setObjectName(name);
    box.setInformativeText(details);
    QPushButton* repair = CanOpenRepaired() ? box.addButton(kOpenRepairedText, QMessageBox::AcceptRole) : nullptr;
    // OK stays the default, so pressing Enter declines the repairs.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // The null check matters when no repair button was added: a null clickedButton would otherwise
    // compare equal to it.
    return repair != nullptr && box.clickedButton() == repair;
}

QStringList COndalisDoc::TruncatedFractionTexts() const
{
    QStringList texts;
    const CComtradeAssay& record = m_pGraph->m_record;
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    // Counts and channels are matched by index, and the loop stops at the shorter of the two
    // lists. A channel named IA with three such values gives "Channel IA: 3 values with fractions,
    // read as whole numbers".
    for (std::size_t c = 0; c < channels.size() && c < record.m_arrFractionCounts.size(); ++c)
        if (const std::size_t n = record.m_arrFractionCounts[c]; n != 0)
            texts.append(QStringLiteral("Channel %1: %2 %3 with fractions, read as whole numbers")
                             .arg(QString::fromStdString(channels[c]->GetName()))
                             .arg(n)
                             .arg(n == 1 ? QStringLiteral("value") : QStringLiteral("values")));
    return texts;
}

bool COndalisDoc::OfferExactValues()
{
    if (!CanOpenRepaired())
        return false;
    if (m_bRepairWithoutAsking)
        return OpenRepaired();
    // Handed over with others: no box of its own; Record Check tells.
    if (m_bDeferMessages)
        return false;
    const QString text = QStringLiteral("\"%1\" holds ASCII values with fractions, which the strict reading drops "
                                        "(12.5 reads as 12).")
                             .arg(QFileInfo(m_strPath).fileName());
    QStringList details = TruncatedFractionTexts();
    details.append(QStringLiteral("The tolerant reading reads them exactly."));
    return AskOpenRepaired(text, details.join(QLatin1Char('\n')), QStringLiteral("FractionalValues")) && OpenRepaired();
}

// Succeeds at most once per load: moving m_pRepaired into m_pGraph leaves it null, so a second
// call returns false.
bool COndalisDoc::OpenRepaired()
{
    // A view holds the graph it was made for.
    if (!CanOpenRepaired() || !m_lstViews.isEmpty() || IsLoading())
        return false;
    // Both workers refer to the record inside the present graph, which the assignment below
    // destroys.
    m_pRmsWorker.reset();
    m_pCursorWorker.reset();
    m_pGraph = std::move(m_pRepaired);
    m_bRepaired = true;
    // From here on the document counts as loaded, whatever code the strict reading gave.
    m_nLoadCode = 0;
    StartRmsWork();
    return true;
}

// Builds up to four lines: the single-file note, the meaning of m_nLoadCode, the place of the
// failure, and the outcome of the tolerant reading. It has to be called before OpenRepaired, which
// sets that code to 0.
QString COndalisDoc::FailureDetails() const
{
    const int code = m_nLoadCode;
    QStringList lines;
    if (CTolerantReading::IsCffPath(QFile::encodeName(m_strPath).toStdString()))
        lines.append(QStringLiteral("A single-file record (.cff) is read by the tolerant reading only."));
    lines.append(Sentence(CLoadError::Meaning(code)));
    if (m_strictError.HasPlace())
        lines.append(Sentence(m_strictError.PlaceText()));
    // Code 0 gives, with three repairs, "The tolerant reading can open it, with 3 repairs."; code
    // 1 adds no line; other codes are shown with their meaning.
    if (m_nTolerantCode == 0)
        lines.append(m_repairs.IsEmpty() ? QStringLiteral("The tolerant reading can open it.")
                                         : QStringLiteral("The tolerant reading can open it, with %1.").arg(RepairCount(m_repairs.Count())));
    else if (m_nTolerantCode != 1)
        lines.append(QStringLiteral("The tolerant reading cannot read it either (code %1: %2).")
                         .arg(m_nTolerantCode)
                         .arg(QString::fromStdString(CLoadError::Meaning(m_nTolerantCode))));
    return lines.join(QLatin1Char('\n'));
}

bool COndalisDoc::IsRepairedSingleFile() const
{
    // Tests the path the document would be saved to, not the one it was read from. Once Save As
    // has moved it to a .cfg file this turns false, and OnFileSave writes there directly.
    return m_bRepaired && CTolerantReading::IsCffPath(QFile::encodeName(m_strPathName).toStdString());
}

QString COndalisDoc::GetTitle() const
{
    return m_bRepaired ? m_strTitle + QStringLiteral(" (repaired)") : m_strTitle;
}

void COndalisDoc::Report(const QString& text, bool fileError)
{
    if (m_bDeferMessages) {
        // Holds one message: a later one replaces it.
        m_strDeferredMessage = text;
        return;
    }
    if (!fileError) {
        QMessageBox::warning(MessageParent(), AppTitle(), text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, AppTitle(), text, QMessageBox::Ok, MessageParent());
    box.setObjectName(QStringLiteral("LoadError"));
    box.exec();
}

// Keeps path and title in step: "/data/bay2/fault.cfg" gives the title "fault.cfg". It leaves
// m_strPath alone.
void COndalisDoc::SetPathName(const QString& path)
{
    m_strPathName = path;
    m_strTitle = QFileInfo(path).fileName();
}

void COndalisDoc::StampDataFile()
{
    const CFile& dat = m_pGraph->m_record.m_fileDat;
    // Cleared first, so a record with no open data file, or one whose fstat fails, is left with an
    // empty path instead of the former record's stamp.
    m_dataStamp = SDataStamp();
    struct stat st {};
    // Asks the open handle and not the path, so the stamp describes the file being read even if
    // another has since taken its name.
    if (!dat.IsOpen() || ::fstat(dat.Handle(), &st) != 0)
        return;
    m_dataStamp = {dat.GetFilePath(), st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool COndalisDoc::IsDataFileAsRead() const
{
    // An empty stamp counts as unchanged only while no companion "dat" file can be found.
    if (m_dataStamp.path.empty())
        return FindCompanionFile(QFile::encodeName(m_strPath).toStdString(), "dat").empty();
    struct stat st {};
    // Here the path is asked, so a file put in its place shows up by device or inode even with
    // equal size and time. A data file merely touched counts as changed too.
    return ::stat(m_dataStamp.path.c_str(), &st) == 0 && st.st_dev == m_dataStamp.dev && st.st_ino == m_dataStamp.ino &&
           st.st_size == m_dataStamp.size && st.st_mtim.tv_sec == m_dataStamp.mtimeSec &&
           st.st_mtim.tv_nsec == m_dataStamp.mtimeNsec;
}

CWriteGuard COndalisDoc::OpenRecordFiles() const
{
    // Starts with this document, so its files are covered even when there is no application
    // instance or it is not in the application's list.
    QList<const COndalisDoc*> documents{this};
    if (const COndalisApp* app = COndalisApp::Instance())
        for (const COndalisDoc* document : app->Documents())
            documents.append(document);
    CWriteGuard guard;
    for (const COndalisDoc* document : documents) {
        guard.Protect(QFile::encodeName(document->m_strPath).toStdString());
        guard.Protect(document->m_pGraph->m_record.m_fileDat.GetFilePath());
        guard.Protect(document->m_pGraph->m_record.m_fileHdr.GetFilePath());
        // After Save As a document stands for two configurations, the one read and the one last
        // saved; both are protected.
        if (document->m_strPathName != document->m_strPath)
            guard.Protect(QFile::encodeName(document->m_strPathName).toStdString());
    }
    return guard;
}

bool COndalisDoc::OnSaveDocument(const QString& path)
{
    const CComtradeAssay& record = m_pGraph->m_record;
    // Keeps the length within the buffer: a recorded length of 900 with 800 bytes held writes 800,
    // and a negative one writes nothing.
    const qint64 length = std::clamp<qint64>(record.m_nCfgLen, 0, static_cast<qint64>(record.m_pCfgBuf.size()));
    const QFileInfo info(path);
    // QFileInfo compares locations and not spelling, so a relative path to the same file still
    // counts as the record's own configuration.
    const bool ownConfig = !m_strPath.isEmpty() && info == QFileInfo(m_strPath);
    QString reason;
    std::string refusal;
    if (ownConfig && !IsDataFileAsRead()) {
        // The record's own configuration skips this guard, which would refuse it as a file of an
        // open record; it has the data file check above instead. An empty refusal means the target
        // may be written.
        reason = QStringLiteral("Its data file has changed since the record was read; the configuration read then "
                                "would no longer describe it.");
    } else if (!ownConfig && !(refusal = OpenRecordFiles().Refusal(QFile::encodeName(path).toStdString())).empty()) {
        reason = Sentence(refusal);
    } else if (info.exists() && !info.isWritable()) {
        reason = QStringLiteral("The file is read-only.");
    } else {
        // Written beside the target and renamed over it, so a failed save never leaves half a file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            reason = file.errorString();
        } else if (file.write(record.m_pCfgBuf.data(), length) != length || !file.commit()) {
            // The error text is taken before cancelWriting, which discards the temporary file and
            // leaves the target as it was.
            reason = file.errorString();
            file.cancelWriting();
        }
    }
    if (!reason.isEmpty()) {
        QMessageBox::warning(MessageParent(), AppTitle(),
                             QStringLiteral("Cannot save \"%1\".\n%2").arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    // Reached only after a successful commit, so a refused or failed save keeps the old name and
    // the modified mark. m_strPath does not move, and later checks still compare against the file
    // that was read.
    SetPathName(info.absoluteFilePath());
    m_bModified = false;
    emit pathChanged(m_strPathName);
    return true;
}

bool COndalisDoc::OnFileSave()
{
    const QFileInfo info(m_strPathName);
    // A repaired single-file record holds only its configuration: written over the .cff, the samples would go.
    if (m_strPathName.isEmpty() || (info.exists() && !info.isWritable()) || IsRepairedSingleFile())
        return OnFileSaveAs();
    return OnSaveDocument(m_strPathName);
}

bool COndalisDoc::OnFileSaveAs()
{
    m_bModified = true;
    QString suggested = m_strPathName;
    // Suggests a configuration beside the single file; completeBaseName drops just the last
    // extension, so "bay.2.cff" gives "bay.2.cfg".
    if (IsRepairedSingleFile())
        suggested = QFileInfo(m_strPathName).dir().filePath(QFileInfo(m_strPathName).completeBaseName() + QStringLiteral(".cfg"));
    const QString path = s_fnAskSaveAsPath ? s_fnAskSaveAsPath(MessageParent(), suggested) : QString();
    // Has to be caught here: OnSaveDocument would take the .cff the record was read from for its
    // own configuration and not put it to the guard.
    if (IsRepairedSingleFile() && QFileInfo(path) == QFileInfo(m_strPathName)) {
        QMessageBox::warning(MessageParent(), AppTitle(),
                             QStringLiteral("Cannot save \"%1\".\nThe record was read from it with repairs; only its "
                                            "configuration would be written, and its samples lost.")
                                 .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (path.isEmpty())
        return false;
    return OnSaveDocument(path);
}

// Also returns false when the answer is Yes but the save fails or its Save As is cancelled, so the
// document stays open with its changes. No leaves the modified mark set, so another call would ask
// again.
bool COndalisDoc::SaveModified()
{
    if (!m_bModified)
        return true;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(MessageParent(), AppTitle(), QStringLiteral("Save changes to %1?").arg(m_strTitle),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::No)
        return true;
    return OnFileSave();
}

void COndalisDoc::AddView(COndalisView* view)
{
    if (!m_lstViews.contains(view))
        m_lstViews.append(view);
}

void COndalisDoc::RemoveView(COndalisView* view)
{
    // Emitted only when this call removed the last view; removing an unknown view from an empty
    // list does not signal again.
    if (m_lstViews.removeAll(view) > 0 && m_lstViews.isEmpty())
        emit lastViewClosed();
}

bool COndalisDoc::OnFileClose()
{
    if (!SaveModified())
        return false;
    emit closeFramesRequested();
    return true;
}

// The search runs once per load. The reference points into the cache and must not be kept across a
// load, which resets it.
const CPowerSystem& COndalisDoc::FoundPowerSystem()
{
    if (!m_foundSystem)
        m_foundSystem = CPhaseSetFinder::Find(Record());
    return *m_foundSystem;
}

const CPowerSystem& COndalisDoc::PowerSystem()
{
    if (!m_powerSystem) {
        std::optional<CPowerSystem> kept = CPhaseSetStore::Load(Record());
        // A stored choice wins, and the search runs only when there is none.
        m_powerSystem = kept ? *kept : FoundPowerSystem();
    }
    return *m_powerSystem;
}

void COndalisDoc::SetPowerSystem(const CPowerSystem& system)
{
    m_powerSystem = system;
    // Dropped before the signal, so a listener that calls Summary gets one made from the new sets.
    // The found system stays cached, as it depends on the record alone.
    m_summary.reset();
    CPhaseSetStore::Save(Record(), system, FoundPowerSystem());
    emit powerSystemChanged();
}

const CDisturbanceSummary::SResult& COndalisDoc::Summary()
{
    // The first call may set off the whole chain: PowerSystem looks for a stored choice and,
    // failing that, searches the record before the summary is made.
    if (!m_summary)
        m_summary = CDisturbanceSummary(Record(), PowerSystem()).Summarise();
    return *m_summary;
}
