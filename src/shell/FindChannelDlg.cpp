/*
 * Builds the find box and leaves the search itself to the function given at construction. FindNext
 * passes that function the current text and shows its verdict in the status label; the function is
 * expected to remember where it stopped, as no position is kept here. Closing only hides the
 * dialog, so the text is still there when it is shown again.
 */
#include "shell/FindChannelDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CFindChannelDlg::CFindChannelDlg(FindFn find, QWidget* parent) : QDialog(parent), m_fnFind(std::move(find))
{
    setObjectName(QStringLiteral("FindChannel"));
    setWindowTitle(tr("Find Channel"));
    m_pText = new QLineEdit(this);
    m_pText->setObjectName(QStringLiteral("FindText"));
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("FindStatus"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* next = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("FindNext"));
    next->setDefault(true);
    buttons->addButton(QDialogButtonBox::Close);
    auto* form = new QFormLayout;
    form->addRow(tr("Fi&nd what:"), m_pText);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pStatus);
    layout->addWidget(buttons);
    connect(next, &QPushButton::clicked, this, &CFindChannelDlg::FindNext);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    // A new text starts without the last search's verdict.
    connect(m_pText, &QLineEdit::textChanged, m_pStatus, &QLabel::clear);
}

void CFindChannelDlg::FindNext()
{
    const QString text = m_pText->text();
    // An empty text is not searched and leaves the status blank, while a text without a search
    // function reports "not found".
    const bool found = !text.isEmpty() && m_fnFind && m_fnFind(text);
    m_pStatus->setText(found || text.isEmpty() ? QString() : tr("not found"));
}
