#pragma once

#include <QDialog>
#include <QStringList>

class COndalisDoc;
class QLabel;
class QListWidget;
class QPushButton;

// "Record Check": how the record was read. A record read as written says so; one opened with repairs
// tells where the strict reading stopped and lists every repair, read-only, with Copy for a report.
// Both name the encoding of the texts, and list the texts that held bytes it does not decode.
class CRecordCheckDlg : public QDialog {
    Q_OBJECT
public:
    static const QString kNoRepairsText;

    explicit CRecordCheckDlg(const COndalisDoc& document, QWidget* parent = nullptr);

    QLabel* SummaryLabel() const { return m_pSummary; }
    // The encoding the record's texts were read in.
    QLabel* EncodingLabel() const { return m_pEncoding; }
    QListWidget* RepairList() const { return m_pList; }
    QPushButton* CopyButton() const { return m_pCopy; }
    // Every repair as the list shows it, one a line.
    QString RepairText() const { return m_lstRepairs.join(QLatin1Char('\n')); }

private:
    static QString Summary(const COndalisDoc& document);

    QLabel* m_pSummary;
    QLabel* m_pEncoding;
    QListWidget* m_pList;
    QPushButton* m_pCopy;
    QStringList m_lstRepairs;
};
