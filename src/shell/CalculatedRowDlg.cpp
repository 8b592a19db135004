/*
 * Offers names as a checklist, ticked where a row is already shown, and hands back the ticked
 * ones. The list widget alone holds the state, so Checked can be called after the dialog is closed
 * as long as the object lives.
 */
#include "shell/CalculatedRowDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

CCalculatedRowDlg::CCalculatedRowDlg(const std::vector<std::string>& offered, const std::vector<std::string>& shown,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CalculatedRowDlg"));
    setWindowTitle(QStringLiteral("Add Calculated Row"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(offered.empty() ? QStringLiteral("The record has no complete phase set.")
                                                 : QStringLiteral("Rows computed from the phase sets and bays:"),
                                 this));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("CalculatedRowList"));
    for (const std::string& name : offered) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), m_pList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Names are matched exactly. A shown name that is not offered gets no item, so it is also
        // absent from Checked.
        const bool on = std::find(shown.begin(), shown.end(), name) != shown.end();
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_pList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(360, 480);
}

// The result keeps the order of the offered names: with A, B and C offered and C and A ticked, it
// is A, C. With nothing ticked it is empty.
std::vector<std::string> CCalculatedRowDlg::Checked() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_pList->count(); ++i)
        if (m_pList->item(i)->checkState() == Qt::Checked)
            names.push_back(m_pList->item(i)->text().toStdString());
    return names;
}
