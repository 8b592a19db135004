/*
 * Shows how a record was read: a summary, the encoding of its texts and a list of repairs that can
 * be copied. The constructor gathers the list first, because the list's visibility, the Copy
 * button and the height of the window depend on whether it is empty. Summary picks its wording
 * from the same document state, so its closing colon announces what the list holds. The document
 * must have its graph, as the record is read through m_pGraph.
 */
#include "shell/RecordCheckDlg.h"

#include "record/TextEncoding.h"
#include "shell/OndalisDoc.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

const QString CRecordCheckDlg::kNoRepairsText = QStringLiteral("No repairs: the record reads as written.");

CRecordCheckDlg::CRecordCheckDlg(const COndalisDoc& document, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RecordCheck"));
    setWindowTitle(QStringLiteral("Record Check - %1").arg(document.GetTitle()));
    for (const std::string& text : document.Repairs().Texts())
        m_lstRepairs.append(QString::fromStdString(text));
    const CComtradeAssay& record = document.m_pGraph->m_record;
    if (!document.IsRepaired()) {
        // For a record not opened with repairs the list is replaced, not extended: first the
        // values whose fractions were cut, then the texts with bytes that could not be decoded.
        m_lstRepairs = document.TruncatedFractionTexts();
        for (const std::string& text : record.TextRepairs().Texts())
            m_lstRepairs.append(QString::fromStdString(text));
    }

    m_pSummary = new QLabel(Summary(document), this);
    m_pSummary->setObjectName(QStringLiteral("RecordCheckSummary"));
    m_pSummary->setWordWrap(true);
    m_pSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pEncoding = new QLabel(QStringLiteral("Texts read as %1; File > Reopen with Encoding reads them in another.")
                                 .arg(QString::fromStdString(CTextEncoding::DisplayName(record.TextEncoding()))),
                             this);
    m_pEncoding->setObjectName(QStringLiteral("RecordCheckEncoding"));
    m_pEncoding->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("RepairList"));
    m_pList->addItems(m_lstRepairs);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setVisible(!m_lstRepairs.isEmpty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The action role runs the handler below without closing the dialog; Close has the reject role
    // and ends it.
    m_pCopy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    m_pCopy->setEnabled(!m_lstRepairs.isEmpty());
    connect(m_pCopy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(RepairText()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pSummary);
    layout->addWidget(m_pEncoding);
    layout->addWidget(m_pList, 1);
    layout->addWidget(buttons);
    resize(720, m_lstRepairs.isEmpty() ? 140 : 420);
}

// Covers the strict reading first and the tolerant one after it.
QString CRecordCheckDlg::Summary(const COndalisDoc& document)
{
    if (!document.IsRepaired()) {
        const CComtradeAssay& record = document.m_pGraph->m_record;
        const std::size_t n = record.TextRepairs().Count();
        // Cut fractions are tested before the text repairs, so they decide the wording when a
        // record has both; the list still shows both kinds.
        if (document.HasTruncatedFractions())
            return QStringLiteral("The strict reading read ASCII values with fractions as whole numbers (12.5 as 12); "
                                  "opened with repairs, the record reads them exactly:");
        if (n == 0)
            return kNoRepairsText;
        return QStringLiteral("The record reads as written, but %1 of its texts %2 bytes that are not %3, shown as U+FFFD:")
            .arg(n)
            .arg(n == 1 ? QStringLiteral("holds") : QStringLiteral("hold"))
            .arg(QString::fromStdString(CTextEncoding::DisplayName(record.TextEncoding())));
    }
    const CLoadError& error = document.StrictLoadError();
    QString text;
    // A document can be opened with repairs although the strict reading met no error, so code 0
    // means there is no stopping point to report.
    if (error.m_nCode == 0) {
        // The strict reading read the record, its fractions dropped.
        text = QStringLiteral(
            "Opened with repairs: the strict reading reads the ASCII values with fractions as whole numbers.");
    } else {
        text = QStringLiteral("Opened with repairs: the strict reading stopped with 파일 오류:%1, %2")
                   .arg(error.m_nCode)
                   .arg(QString::fromStdString(CLoadError::Meaning(error.m_nCode)));
        // The place is optional, and the full stop is added after it, so the sentence ends
        // properly with or without one.
        if (error.HasPlace())
            text += QStringLiteral(", at %1").arg(QString::fromStdString(error.PlaceText()));
        text += QLatin1Char('.');
    }
    const std::size_t n = document.Repairs().Count();
    // The arg call belongs to the last literal alone, the one with a placeholder: 0 gives the
    // sentence without a list, 1 gives "1 repair:" and 3 gives "3 repairs:".
    text += n == 0 ? QStringLiteral("\nThe tolerant reading made no repair of a field.")
                   : n == 1 ? QStringLiteral("\n1 repair:") : QStringLiteral("\n%1 repairs:").arg(n);
    return text;
}
