/*
 * Lets the user rename a channel or signal group and set its height. Open fills the list and takes
 * the current object from the record's selection flags; choosing another row loads that object's
 * values. Apply checks the fields, writes them to the object found under its old name and then
 * calls the relayout callback. m_strChannelName is both the name shown and the look-up key, so
 * Apply saves it before reading the fields. While m_bFilling is set, the edit and selection
 * handlers ignore changes the dialog makes itself.
 */
#include "shell/DlgChProperty.h"

#include "diagram/Obj.h"
#include "diagram/ObjGroup.h"
#include "diagram/ObjectKind.h"
#include "record/ComtradeAssay.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>

namespace {

// Names are UTF-8 bytes, as the diagrams draw them.
QString ToText(const std::string& bytes)
{
    return QString::fromStdString(bytes);
}

// OnSelChange and Apply use these bytes as look-up keys, so this conversion has to mirror ToText.
std::string ToBytes(const QString& text)
{
    return text.toStdString();
}

}  // namespace

CDlgChProperty::CDlgChProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgChProperty"));
    setWindowTitle(QStringLiteral("Channel Properties"));

    auto* channelLabel = new QLabel(QStringLiteral("Channel"), this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("ChannelList"));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSortingEnabled(false);
    channelLabel->setBuddy(m_pList);

    auto* nameLabel = new QLabel(QStringLiteral("Name :"), this);
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("ChannelName"));
    nameLabel->setBuddy(m_pName);

    auto* heightLabel = new QLabel(QStringLiteral("Channel Height :"), this);
    m_pHeight = new QLineEdit(this);
    m_pHeight->setObjectName(QStringLiteral("ChannelHeight"));
    // The pattern also accepts empty text, so the field can be cleared while typing. The range is
    // checked later, in ExchangeFromControls.
    m_pHeight->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pHeight));
    heightLabel->setBuddy(m_pHeight);
    auto* unitLabel = new QLabel(QStringLiteral("mm"), this);

    auto* displayLabel = new QLabel(QStringLiteral("Display :"), this);
    m_pLegend = new QCheckBox(QStringLiteral("Legend"), this);
    m_pLegend->setObjectName(QStringLiteral("Legend"));
    // A disabled box takes no clicks, but the code can still set it with setChecked.
    m_pLegend->setEnabled(false);

    m_pOk = new QPushButton(QStringLiteral("확인"), this);
    m_pCancel = new QPushButton(QStringLiteral("취소"), this);
    m_pApply = new QPushButton(QStringLiteral("적용"), this);
    m_pOk->setDefault(true);
    m_pApply->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    buttons->addWidget(m_pApply);

    auto* layout = new QGridLayout(this);
    layout->addWidget(channelLabel, 0, 0);
    layout->addWidget(m_pList, 1, 0, 4, 1);
    layout->addWidget(nameLabel, 1, 1);
    layout->addWidget(m_pName, 1, 2, 1, 2);
    layout->addWidget(heightLabel, 2, 1);
    layout->addWidget(m_pHeight, 2, 2);
    layout->addWidget(unitLabel, 2, 3);
    layout->addWidget(displayLabel, 3, 1);
    layout->addWidget(m_pLegend, 3, 2, 1, 2);
    // The list spans rows 1 to 4. Row 4 holds nothing else and takes the spare height, so the
    // fields stay at the top when the dialog grows.
    layout->setRowStretch(4, 1);
    layout->addLayout(buttons, 5, 0, 1, 4);
    layout->setColumnMinimumWidth(0, 180);
    layout->setColumnMinimumWidth(2, 160);

    connect(m_pList, &QListWidget::itemSelectionChanged, this, &CDlgChProperty::OnSelChange);
    connect(m_pName, &QLineEdit::textChanged, this, &CDlgChProperty::OnEdit);
    connect(m_pHeight, &QLineEdit::textChanged, this, &CDlgChProperty::OnEdit);
    connect(m_pLegend, &QCheckBox::clicked, this, &CDlgChProperty::OnEdit);
    connect(m_pApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(m_pOk, &QPushButton::clicked, this, &CDlgChProperty::OnOK);
    // Cancel just closes the dialog; what the Apply button has already written stays in the
    // record.
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CDlgChProperty::Run(CComtradeAssay& record, std::function<void()> relayout)
{
    Open(record, std::move(relayout));
    const int result = exec();
    // The record may go away once the dialog is closed.
    m_pRecord = nullptr;
    // Dropping the callback also releases whatever it captured.
    m_fnRelayout = nullptr;
    return result;
}

void CDlgChProperty::Open(CComtradeAssay& record, std::function<void()> relayout)
{
    m_pRecord = &record;
    m_fnRelayout = std::move(relayout);
    // Clearing and filling the list changes the selection, and setting the texts emits
    // textChanged. The guard keeps both from counting as user actions until Open returns.
    const QScopedValueRollback<bool> filling(m_bFilling, true);
    // The box is not a member: every run starts it unchecked.
    m_pLegend->setChecked(false);
    // If no object is selected in the record, the name and height of the previous run stay in the
    // members and are shown.
    ShowMembers();
    m_pApply->setEnabled(false);
    FillList();
}

// Outside group mode each channel gets a row. In group mode a digital group still lists its
// channels, while another group gets one row of its own: three channels give three rows in the
// first case and one in the second. Needs m_pRecord set and m_bFilling on, as Open arranges.
void CDlgChProperty::FillList()
{
    m_pList->clear();
    const CComtradeAssay& record = *m_pRecord;
    const bool groupMode = record.m_nGroupMode == 1;
    // The last selected object of the walk is the current one.
    for (const CObjGroup* group : record.Groups()) {
        if (!groupMode || group->m_nKind == kKindDigital) {
            for (const CObj* object : group->m_lstObjects) {
                m_pList->addItem(ToText(object->GetName()));
                // In group mode a channel's own flag is not enough; its group must be selected
                // too.
                if (object->m_bSelected && (!groupMode || group->m_bSelected)) {
                    const int type = object->GetType();
                    TakeCurrent(object->GetName(), *object, type == kKindCurrent || type == kKindFrequency);
                }
            }
            continue;
        }
        m_pList->addItem(ToText(group->GetName()));
        if (group->m_bSelected)
            TakeCurrent(group->GetName(), *group, true);
    }

    // The list's own look-up ignores letter case, so the first item spelt alike is the one shown.
    const QString current = ToText(m_strChannelName);
    int row = -1;
    for (int i = 0; i < m_pList->count(); ++i) {
        if (m_pList->item(i)->text().compare(current, Qt::CaseInsensitive) == 0) {
            row = i;
            break;
        }
    }
    // Without a match row is still -1, which leaves the list with no current row.
    m_pList->setCurrentRow(row);
    ShowMembers();
}

// Runs once for each selected object, so a later one overwrites the name and height of an earlier
// one. The legend box changes only when the caller asks for it.
void CDlgChProperty::TakeCurrent(const std::string& name, const CObjectEx& object, bool legend)
{
    m_strChannelName = name;
    m_nChannelHeight = static_cast<unsigned>(object.GetHeight());
    if (legend)
        m_pLegend->setChecked(object.GetLegend());
}

// Replaces whatever is in the fields with the values of the object found under the row's text. An
// empty selection or a failed look-up leaves members and controls alone.
void CDlgChProperty::OnSelChange()
{
    if (m_bFilling || m_pRecord == nullptr)
        return;
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return;
    const std::string text = ToBytes(selected.front()->text());
    // Names are not unique: the look-up finds the first object of that name.
    const CObjectEx* object = m_pRecord->FindObject(text);
    if (object == nullptr)
        return;
    const QScopedValueRollback<bool> filling(m_bFilling, true);
    m_strChannelName = text;
    m_nChannelHeight = static_cast<unsigned>(object->GetHeight());
    m_pLegend->setChecked(object->GetLegend());
    ShowMembers();
}

void CDlgChProperty::OnEdit()
{
    if (!m_bFilling)
        m_pApply->setEnabled(true);
}

// False means the height was rejected and nothing changed. True is also returned when there is no
// record or no object of the old name; the members then hold the new values, but no object is
// written.
bool CDlgChProperty::Apply()
{
    // The object still carries the name it had before this edit.
    const std::string oldName = m_strChannelName;
    if (!ExchangeFromControls())
        return false;
    if (m_pRecord == nullptr)
        return true;
    CObjectEx* object = m_pRecord->FindObject(oldName);
    if (object == nullptr)
        return true;

    const int height = static_cast<int>(m_nChannelHeight);
    const bool legend = m_pLegend->isChecked();
    // Outside group mode the rows are channels, so if the look-up yields something other than a
    // CObj, nothing is written to it.
    if (m_pRecord->m_nGroupMode != 1) {
        if (auto* channel = dynamic_cast<CObj*>(object)) {
            channel->SetHeight(height);
            channel->SetName(m_strChannelName);
            channel->SetLegend(legend);
        }
    } else {
        object->SetHeight(height);
        // A status channel keeps its name here; a group passes its height on to its rows.
        if (auto* group = dynamic_cast<CObjGroup*>(object)) {
            for (CObj* channel : group->m_lstObjects)
                channel->SetHeight(height);
            group->SetName(m_strChannelName);
            group->SetLegend(legend);
        }
    }
    // Called after the writes, so the layout sees the new name and height.
    if (m_fnRelayout)
        m_fnRelayout();

    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    if (!selected.isEmpty()) {
        const QScopedValueRollback<bool> filling(m_bFilling, true);
        // OnSelChange looks objects up by row text, so a rename has to reach the row as well.
        selected.front()->setText(ToText(m_strChannelName));
    }
    m_pApply->setEnabled(false);
    return true;
}

void CDlgChProperty::OnOK()
{
    // Unapplied edits are applied first; a failed validation keeps the dialog open.
    if (m_pApply->isEnabled()) {
        if (!Apply())
            return;
    } else if (!ExchangeFromControls()) {
        // Without edits the height is still checked: an object of height 3 brings up the message
        // and the dialog stays open.
        return;
    }
    accept();
}

void CDlgChProperty::ShowMembers()
{
    // Inside a caller's guard this one restores true, not false, so the outer guard stays in
    // force.
    const QScopedValueRollback<bool> filling(m_bFilling, true);
    m_pName->setText(ToText(m_strChannelName));
    m_pHeight->setText(QString::number(m_nChannelHeight));
}

bool CDlgChProperty::ExchangeFromControls()
{
    bool ok = false;
    // Conversion fails for empty text and for numbers too large for unsigned, such as 99999999999;
    // both get the first message. A 4 converts but gets the range message, while 5 and 1000 pass.
    const unsigned height = m_pHeight->text().trimmed().toUInt(&ok);
    QString message;
    if (!ok)
        message = QStringLiteral("Please enter a positive integer.");
    else if (height < kMinHeight || height > kMaxHeight)
        message = QStringLiteral("Please enter an integer between %1 and %2.").arg(kMinHeight).arg(kMaxHeight);
    if (!message.isEmpty()) {
        QMessageBox::warning(this, QCoreApplication::applicationName(), message);
        m_pHeight->setFocus();
        // With the text selected, the next key typed replaces the rejected value.
        m_pHeight->selectAll();
        return false;
    }
    // Reached after both checks, so a rejected height leaves the old name in place too. The name
    // itself is not checked.
    m_strChannelName = ToBytes(m_pName->text());
    m_nChannelHeight = height;
    return true;
}
