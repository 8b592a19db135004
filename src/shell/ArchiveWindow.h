#pragma once

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class CArchiveTableModel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QThread;

// File > "Archive...": an index of many records as a table that sorts by any column and filters by a
// text, opening the record chosen. An index is opened, or built for a folder on a thread of its own
// with its progress shown and a Cancel, the rows finished by then kept.
class CArchiveWindow : public QDialog {
    Q_OBJECT
public:
    using OpenRecordFn = std::function<void(const QString& path)>;

    CArchiveWindow(OpenRecordFn openRecord, QWidget* parent = nullptr);
    ~CArchiveWindow() override;

    // Shows the rows of the index at dbPath; false with a message in the status line when it is none.
    bool OpenIndex(const QString& dbPath);
    // Indexes folder into dbPath off this thread; Finished is emitted when it is done or cancelled.
    void BuildIndex(const QString& folder, const QString& dbPath);
    void CancelBuild();
    bool IsBuilding() const { return m_pThread != nullptr; }
    // Opens the record of the table's (sorted and filtered) row.
    void OpenRow(int row);

    CArchiveTableModel* Model() const { return m_pModel; }
    QSortFilterProxyModel* Proxy() const { return m_pProxy; }
    QTableView* Table() const { return m_pTable; }
    QLineEdit* FilterEdit() const { return m_pFilter; }
    QLabel* StatusLabel() const { return m_pStatus; }
    QProgressBar* Progress() const { return m_pProgress; }

signals:
    void Finished(bool cancelled);

private:
    void AskOpenIndex();
    void AskIndexFolder();
    void OnProgress(qint64 done, qint64 total);
    void OnBuilt(const QString& dbPath, const QString& summary, bool cancelled, bool failed);

    OpenRecordFn m_fnOpenRecord;
    CArchiveTableModel* m_pModel;
    QSortFilterProxyModel* m_pProxy;
    QTableView* m_pTable;
    QLineEdit* m_pFilter;
    QLabel* m_pStatus;
    QProgressBar* m_pProgress;
    QPushButton* m_pCancel;
    QPushButton* m_pOpenIndex;
    QPushButton* m_pIndexFolder;
    QThread* m_pThread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_pCancelFlag;
};
