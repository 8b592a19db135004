#pragma once

#include "power/DisturbanceSummary.h"
#include "power/PowerSystem.h"
#include "record/CursorAnalysis.h"
#include "record/LoadError.h"
#include "record/RepairList.h"
#include "record/WriteGuard.h"
#include "view/GraphObj.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class COndalisView;
class CRecordLoader;
class CCursorWorker;
class CRmsWorker;
class QWidget;

// One opened COMTRADE record. The load runs off the user-interface thread; the views are made only
// once it has finished, so no view ever sees a record half read.
class COndalisDoc : public QObject {
    Q_OBJECT
public:
    explicit COndalisDoc(QObject* parent = nullptr);
    ~COndalisDoc() override;
    const char* GetRuntimeClassName() const { return "COndalisDoc"; }

    // The empty document: the record stays empty.
    bool OnNewDocument();
    // Opens the configuration file for reading only (a read-only record opens) and starts the load.
    // False, after a message, when the file cannot be read: the document is then to be discarded.
    // Otherwise loadFinished follows; a failed load has shown "파일 오류:%d" and left the document
    // open and empty.
    bool OnOpenDocument(const QString& path, QWidget* messageParent = nullptr);
    // While set, the messages of OnOpenDocument and of the load are kept instead of shown, so that
    // the caller can gather several into one box.
    void SetMessagesDeferred(bool defer) { m_bDeferMessages = defer; }
    // The message kept while deferred (empty when none).
    QString DeferredMessage() const { return m_strDeferredMessage; }
    // Runs the record's load on m_strPath; loadFinished reports the code.
    void LoadRecord();
    void CancelLoad();
    bool IsLoading() const;
    // The code of the last load: 0, a file-error code or a negative code (cancelled, unreadable).
    int GetLoadCode() const { return m_nLoadCode; }
    // The RMS work of a loaded record runs in the background: the scales first, then the blocks that
    // a view's drawing missed (handed over after each picture it draws).
    bool IsComputingRmsScale() const;
    bool IsRmsWorkPending() const;
    void RequestRmsBlocks(const std::vector<CComtradeAssay::RmsRequest>& requests);
    // The viewer's bound on the RMS blocks a record keeps, from the settings (256 MiB by default).
    static std::size_t RmsBlockLimit();

    // Writes the configuration bytes read at load time to path and takes that path and name. Refused, with
    // a message, onto a file of an open record other than the configuration it was read from, and onto
    // that configuration once its data file is no longer the one read.
    bool OnSaveDocument(const QString& path);
    // Ctrl+S: to the document's own path; a read-only target goes through Save As instead.
    bool OnFileSave();
    // Marks the document modified first, so that a cancelled Save As leaves it marked.
    bool OnFileSaveAs();
    // Before the document closes: asks whether to save a modified document. False means the user
    // cancelled, so the document stays open.
    bool SaveModified();

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    QString GetPathName() const { return m_strPathName; }
    // The file name, with " (repaired)" for a record opened with repairs.
    QString GetTitle() const;
    CComtradeAssay& Record() { return m_pGraph->m_record; }
    // A cursor's long analysis (CCursorAnalysis::IsLong at the threshold) runs in the background and
    // cursorValuesReady follows; false for a short one, which the caller evaluates.
    bool AnalyseCursorLater(int cursor);
    // Cancels the cursor's background analysis; false when none ran.
    bool StopCursorAnalysis(int cursor);
    bool IsAnalysingCursor(int cursor) const;
    // Where a cursor's analysis counts as long (channels x window x harmonics); tests lower it.
    void SetCursorAnalysisThreshold(std::int64_t cost) { m_nCursorAnalysisThreshold = cost; }
    CGraphObj& Graph() { return *m_pGraph; }
    // The selected row, and the row whose height holds the document's y (null when none); the channel
    // dialog and the view's mouse handling ask these.
    CObjectEx* FindSelected() const { return m_pGraph->FindSelected(); }
    CObjectEx* FindRowAt(int x, int y) const { return m_pGraph->FindRowAt(x, y); }
    // The views showing the document; it closes with the last one.
    void AddView(COndalisView* view);
    void RemoveView(COndalisView* view);
    const QList<COndalisView*>& Views() const { return m_lstViews; }
    // File Close: asks to save once, then closes every frame of the document.
    bool OnFileClose();

    // Tells every view of the document to repaint (another view changed what the record shows).
    void UpdateAllViews(QObject* sender = nullptr) { emit viewsUpdate(sender); }

    // The files of every record open in the viewer, this one's included: no writer may replace them.
    CWriteGuard OpenRecordFiles() const;
    // Whether the data file read at load is still on disk as it was then (the same file, size and
    // modification time); true for a record read without one while there still is none.
    bool IsDataFileAsRead() const;

    // Asks for the target of Save As; tests replace it. An empty answer cancels.
    static std::function<QString(QWidget* parent, const QString& suggested)> s_fnAskSaveAsPath;

    // Where the strict reading failed (the code of the last failed load and its place), and whether the
    // tolerant reading, run right after it, can show the record.
    const CLoadError& StrictLoadError() const { return m_strictError; }
    int TolerantCode() const { return m_nTolerantCode; }
    bool CanOpenRepaired() const { return m_pRepaired != nullptr && m_nTolerantCode == 0; }
    // The record read with repairs becomes the document's; only before any view shows the document.
    bool OpenRepaired();
    bool IsRepaired() const { return m_bRepaired; }
    // The strict reading took ASCII values written with fractions as whole numbers ("12.5" as 12).
    bool HasTruncatedFractions() const { return !m_bRepaired && m_pGraph->m_record.HasFractionalValues(); }
    // Per channel whose values lost fractions so, how many.
    QStringList TruncatedFractionTexts() const;
    // Set before the load: a strict failure the tolerant reading can show opens with repairs, with no box.
    void SetRepairWithoutAsking(bool repair) { m_bRepairWithoutAsking = repair; }
    // Set before the load: the record's texts are read in that encoding (an iconv name), "" to find it.
    void SetEncodingChoice(std::string encoding) { m_strEncodingChoice = std::move(encoding); }
    // The tolerant reading's repairs (also those of a reading that could not show the record).
    const CRepairList& Repairs() const { return m_repairs; }
    // The failed-load box's informative text: what the code means, where, and what the tolerant
    // reading found.
    QString FailureDetails() const;
    static const QString kOpenRepairedText;

    // The record's phase sets and bays: what the user set for its recorder, else what is found in it.
    const CPowerSystem& PowerSystem();
    const CPowerSystem& FoundPowerSystem();
    // Takes the user's sets and bays, keeps them for the recorder and tells the panes.
    void SetPowerSystem(const CPowerSystem& system);
    // What happened in the record on its sets and bays: made when first asked for, again after a load
    // or a change of the sets.
    const CDisturbanceSummary::SResult& Summary();

    QString m_strPath;

    // The record and the one the tolerant reading fills; both outlive the loader and the RMS work.
    std::unique_ptr<CGraphObj> m_pGraph = std::make_unique<CGraphObj>();
    std::unique_ptr<CGraphObj> m_pRepaired;

signals:
    void loadProgress(double fraction);
    // The load has ended, before its message (if any) comes up; loadFinished follows the message.
    void loadEnded(int code);
    void loadFinished(int code);
    void pathChanged(const QString& path);
    void viewsUpdate(QObject* sender);
    // The RMS scales are being computed (share done), or are in; RMS blocks have come in.
    void rmsScaleProgress(double fraction);
    void rmsScaleReady();
    void rmsBlocksReady();
    // A cursor's background analysis is in: every channel holds its value there.
    void cursorValuesReady(int cursor);
    // The last view has gone: the document is to be destroyed.
    void lastViewClosed();
    // File Close asks every frame of the document to close without asking again.
    void closeFramesRequested();
    // The phase sets or bays changed.
    void powerSystemChanged();

private:
    void OnRecordLoaded(int code, const QString& error);
    void SetPathName(const QString& path);
    QWidget* MessageParent() const;
    // Shows text (a warning, or the file-error box when fileError), or keeps it while deferred.
    void Report(const QString& text, bool fileError);
    // The file-error box (or, named otherwise, another box of what the strict reading did), with "Open with
    // repairs" when the tolerant reading can show the record; true when the user chose it.
    bool AskOpenRepaired(const QString& text, const QString& details,
                         const QString& name = QStringLiteral("LoadError"));
    // After a strict reading that dropped fractions: says so and offers the tolerant reading, unless told
    // to take it without asking; true when the record read with repairs became the document's.
    bool OfferExactValues();
    void TakeRepairResult();
    bool IsRepairedSingleFile() const;

    void StartRmsWork();
    void StampDataFile();

    std::unique_ptr<CRecordLoader> m_pLoader;
    // Destroyed before the record it reads, and before every new load.
    std::unique_ptr<CRmsWorker> m_pRmsWorker;
    std::unique_ptr<CCursorWorker> m_pCursorWorker;
    std::int64_t m_nCursorAnalysisThreshold = CCursorAnalysis::kLongAnalysis;
    QList<COndalisView*> m_lstViews;
    QPointer<QWidget> m_pMessageParent;
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    int m_nLoadCode = 0;
    bool m_bDeferMessages = false;
    QString m_strDeferredMessage;
    CLoadError m_strictError;
    int m_nTolerantCode = 1;
    CRepairList m_repairs;
    bool m_bRepaired = false;
    bool m_bRepairWithoutAsking = false;
    // The data file as the load read it.
    struct SDataStamp {
        std::string path;
        unsigned long long dev = 0;
        unsigned long long ino = 0;
        long long size = 0;
        long long mtimeSec = 0;
        long long mtimeNsec = 0;
    };
    SDataStamp m_dataStamp;
    std::string m_strEncodingChoice;
    // Made when first asked for, again after each load.
    std::optional<CPowerSystem> m_foundSystem;
    std::optional<CPowerSystem> m_powerSystem;
    std::optional<CDisturbanceSummary::SResult> m_summary;
};
