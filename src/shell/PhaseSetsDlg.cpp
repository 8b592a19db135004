/*
 * Edits phase sets and bays in two tables, which hold the working state while the dialog is open.
 * Fill turns a system into rows through PutSet and PutBay, and TableSystem reads the rows back and
 * checks them. A bay refers to its sets by name, so UpdateSetNames has to run after the sets' rows
 * or names change. m_system starts as the system passed in and is replaced in accept, so Cancel
 * leaves it as it was.
 */
#include "shell/PhaseSetsDlg.h"

#include "model/AnalogObj.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The table starts without rows, and its column count comes from the headings, so these must stand
// in the order of the column enum used to address the cells.
QTableWidget* MakeTable(const QStringList& headings, const QString& name, QWidget* parent)
{
    auto* table = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headings);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QString CellText(const QTableWidget* table, int row, int col)
{
    const QTableWidgetItem* item = table->item(row, col);
    // A cell that was never given an item has a null one and reads as empty. Trimming here makes
    // names that differ just in outer spaces equal for the checks in TableSystem.
    return item == nullptr ? QString() : item->text().trimmed();
}

QComboBox* Combo(const QTableWidget* table, int row, int col)
{
    // Gives null when the cell has no widget or another kind of widget; the callers check for
    // that.
    return qobject_cast<QComboBox*>(table->cellWidget(row, col));
}

// Enough digits that a number typed and shown again reads the same.
QString NumberText(double value)
{
    return QString::fromStdString(Format("%.10g", value));
}

QPushButton* AddButton(QHBoxLayout* row, const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one of these instead of OK.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

}  // namespace

CPhaseSetsDlg::CPhaseSetsDlg(const CComtradeAssay& record, const CPowerSystem& system, const CPowerSystem& found,
                             QWidget* parent)
    : QDialog(parent), m_system(system), m_found(found)
{
    setObjectName(QStringLiteral("PhaseSetsDlg"));
    setWindowTitle(QStringLiteral("Phase Sets"));
    // The position in this list is the channel index a phase set stores, so the record's order
    // must be kept. It has to be filled before Fill, as PutSet builds its channel lists from it.
    for (const CAnalogObj* channel : record.AnalogChannels())
        m_lstChannels.append(QString::fromStdString(channel->GetName()));

    m_pSets = MakeTable({QStringLiteral("Name"), QStringLiteral("Quantity"), QStringLiteral("Circuit"), QStringLiteral("A"),
                         QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("N")},
                        QStringLiteral("SetsTable"), this);
    m_pBays = MakeTable({QStringLiteral("Name"), QStringLiteral("Voltage set"), QStringLiteral("Current set"),
                         QStringLiteral("R1 [Ω]"), QStringLiteral("X1 [Ω]"), QStringLiteral("R0 [Ω]"), QStringLiteral("X0 [Ω]"),
                         QStringLiteral("Length [km]")},
                        QStringLiteral("BaysTable"), this);
    m_pError = new QLabel(this);
    m_pError->setObjectName(QStringLiteral("PhaseSetsError"));
    m_pError->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* setButtons = new QHBoxLayout;
    connect(AddButton(setButtons, QStringLiteral("Add Set"), QStringLiteral("AddSet")), &QPushButton::clicked, this,
            &CPhaseSetsDlg::AddSet);
    connect(AddButton(setButtons, QStringLiteral("Remove Set"), QStringLiteral("RemoveSet")), &QPushButton::clicked, this,
            &CPhaseSetsDlg::RemoveSet);
    setButtons->addStretch();
    connect(AddButton(setButtons, QStringLiteral("Find Again"), QStringLiteral("FindAgain")), &QPushButton::clicked, this,
            &CPhaseSetsDlg::FindAgain);
    auto* bayButtons = new QHBoxLayout;
    connect(AddButton(bayButtons, QStringLiteral("Add Bay"), QStringLiteral("AddBay")), &QPushButton::clicked, this,
            &CPhaseSetsDlg::AddBay);
    connect(AddButton(bayButtons, QStringLiteral("Remove Bay"), QStringLiteral("RemoveBay")), &QPushButton::clicked, this,
            &CPhaseSetsDlg::RemoveBay);
    bayButtons->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPhaseSetsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPhaseSetsDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Phase sets: three phases of one quantity, the neutral optional")));
    layout->addWidget(m_pSets);
    layout->addLayout(setButtons);
    layout->addWidget(new QLabel(QStringLiteral("Bays: a voltage set with a current set, and the whole line's data "
                                                "(primary ohms; empty for none)")));
    layout->addWidget(m_pBays);
    layout->addLayout(bayButtons);
    layout->addWidget(m_pError);
    layout->addWidget(buttons);
    resize(900, 560);

    // A renamed set is offered to the bays under its new name.
    connect(m_pSets, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == kSetName)
            UpdateSetNames();
    });
    // Comes last, since it needs both tables and the channel names.
    Fill(system);
}

void CPhaseSetsDlg::Fill(const CPowerSystem& system)
{
    // Old rows go first, together with their cell widgets, so filling again replaces the tables
    // rather than adding to them.
    m_pSets->setRowCount(0);
    m_pBays->setRowCount(0);
    for (const CPhaseSet& set : system.m_arrSets) {
        m_pSets->insertRow(m_pSets->rowCount());
        PutSet(m_pSets->rowCount() - 1, set);
    }
    for (const CBay& bay : system.m_arrBays) {
        m_pBays->insertRow(m_pBays->rowCount());
        PutBay(m_pBays->rowCount() - 1, bay);
    }
    // The bays' lists are still empty at this point, and PutSet keeps the signal that would fill
    // them blocked.
    UpdateSetNames();
}

void CPhaseSetsDlg::PutSet(int row, const CPhaseSet& set)
{
    // setItem emits itemChanged, which would run UpdateSetNames while the row is half built.
    // Whoever calls PutSet therefore calls UpdateSetNames afterwards.
    const QSignalBlocker block(m_pSets);
    m_pSets->setItem(row, kSetName, new QTableWidgetItem(QString::fromStdString(set.m_strName)));
    m_pSets->setItem(row, kSetCircuit, new QTableWidgetItem(QString::fromStdString(set.m_strCircuit)));
    auto* quantity = new QComboBox;
    quantity->addItems({QStringLiteral("voltage"), QStringLiteral("current")});
    // The order of the two entries is a contract with TableSystem, which reads index 1 as current
    // and anything else as voltage.
    quantity->setCurrentIndex(set.IsVoltage() ? 0 : 1);
    m_pSets->setCellWidget(row, kSetQuantity, quantity);
    for (int slot = 0; slot < CPhaseSet::kSlots; ++slot) {
        auto* channel = new QComboBox;
        // The blank first entry stands for no channel and moves the channels up by one: channel 2
        // is entry 3, and TableSystem subtracts 1 to get 2 back. An index outside the record's
        // channels shows as blank and so reads back as -1.
        channel->addItem(QString());
        channel->addItems(m_lstChannels);
        const int k = set.m_arrChannel[slot];
        channel->setCurrentIndex(k >= 0 && k < m_lstChannels.size() ? k + 1 : 0);
        m_pSets->setCellWidget(row, kSetA + slot, channel);
    }
}

void CPhaseSetsDlg::PutBay(int row, const CBay& bay)
{
    m_pBays->setItem(row, kBayName, new QTableWidgetItem(QString::fromStdString(bay.m_strName)));
    for (const int col : {kBayVoltage, kBayCurrent}) {
        auto* set = new QComboBox;
        // Being editable lets the box show a set name that is not in its list. The list is empty
        // here, so a fixed one could not show the bay's set until UpdateSetNames had run.
        set->setEditable(true);
        set->setCurrentText(QString::fromStdString(col == kBayVoltage ? bay.m_strVoltage : bay.m_strCurrent));
        m_pBays->setCellWidget(row, col, set);
    }
    // The values follow the column order from kBayR1 to kBayKm, as the loop below places value k
    // in column kBayR1 + k. The zeros for a bay without line data are never shown.
    const double values[5] = {bay.m_line ? bay.m_line->m_dR1 : 0.0, bay.m_line ? bay.m_line->m_dX1 : 0.0,
                              bay.m_line ? bay.m_line->m_dR0 : 0.0, bay.m_line ? bay.m_line->m_dX0 : 0.0,
                              bay.m_line ? bay.m_line->m_dKm : 0.0};
    for (int k = 0; k < 5; ++k) {
        // No line data, and a length not known, show as empty cells.
        const bool shown = bay.m_line && (k < 4 || bay.m_line->HasLength());
        m_pBays->setItem(row, kBayR1 + k, new QTableWidgetItem(shown ? NumberText(values[k]) : QString()));
    }
}

void CPhaseSetsDlg::UpdateSetNames()
{
    QStringList names;
    for (int row = 0; row < m_pSets->rowCount(); ++row)
        names.append(CellText(m_pSets, row, kSetName));
    for (int row = 0; row < m_pBays->rowCount(); ++row)
        for (const int col : {kBayVoltage, kBayCurrent})
            if (QComboBox* set = Combo(m_pBays, row, col)) {
                // Clearing the list and adding names both change the text of the box, so the bay's
                // choice is saved first and put back last. It is kept even when no set has that
                // name now.
                const QString text = set->currentText();
                // Hides the passing changes of text from anything connected to the box.
                const QSignalBlocker block(set);
                set->clear();
                set->addItems(names);
                set->setCurrentText(text);
            }
}

void CPhaseSetsDlg::AddSet()
{
    CPhaseSet set;
    // Numbered from the row count: with two rows in the table the new set is "Set 3".
    set.m_strName = "Set " + std::to_string(m_pSets->rowCount() + 1);
    m_pSets->insertRow(m_pSets->rowCount());
    PutSet(m_pSets->rowCount() - 1, set);
    m_pSets->setCurrentCell(m_pSets->rowCount() - 1, kSetName);
    // PutSet blocked the table's signal, so the new name reaches the bays' lists from here.
    UpdateSetNames();
}

void CPhaseSetsDlg::AddBay()
{
    CBay bay;
    bay.m_strName = "Bay " + std::to_string(m_pBays->rowCount() + 1);
    m_pBays->insertRow(m_pBays->rowCount());
    PutBay(m_pBays->rowCount() - 1, bay);
    m_pBays->setCurrentCell(m_pBays->rowCount() - 1, kBayName);
    // The new bay's two boxes have no entries yet; this fills them with the sets' names.
    UpdateSetNames();
}

void CPhaseSetsDlg::RemoveSet()
{
    // The current row is -1 when no cell is current, and then nothing is removed.
    if (m_pSets->currentRow() >= 0)
        m_pSets->removeRow(m_pSets->currentRow());
    // Removing a row does not emit itemChanged, so the lists are refreshed by hand. RemoveBay
    // needs no such step, as no list offers the bays' names.
    UpdateSetNames();
}

void CPhaseSetsDlg::RemoveBay()
{
    if (m_pBays->currentRow() >= 0)
        m_pBays->removeRow(m_pBays->currentRow());
}

void CPhaseSetsDlg::FindAgain()
{
    // Changes the tables alone; System() still returns the earlier system until OK is accepted.
    Fill(m_found);
}

// Reads the sets first and then the bays, row by row, and stops at the first problem, so error
// holds a single message. Besides the line data, it refuses an empty name and a name used twice in
// the same table. A set and a bay may share a name, because each table has its own list of names
// seen.
std::optional<CPowerSystem> CPhaseSetsDlg::TableSystem(QString& error) const
{
    CPowerSystem system;
    QSet<QString> setNames;
    for (int row = 0; row < m_pSets->rowCount(); ++row) {
        CPhaseSet set;
        const QString name = CellText(m_pSets, row, kSetName);
        if (name.isEmpty())
            return error = QStringLiteral("Set %1 has no name.").arg(row + 1), std::nullopt;
        if (setNames.contains(name))
            return error = QStringLiteral("Two sets are named %1.").arg(name), std::nullopt;
        setNames.insert(name);
        set.m_strName = name.toStdString();
        set.m_strCircuit = CellText(m_pSets, row, kSetCircuit).toStdString();
        const QComboBox* quantity = Combo(m_pSets, row, kSetQuantity);
        set.m_eQuantity = quantity != nullptr && quantity->currentIndex() == 1 ? CPhaseSet::EQuantity::Current
                                                                               : CPhaseSet::EQuantity::Voltage;
        for (int slot = 0; slot < CPhaseSet::kSlots; ++slot) {
            const QComboBox* channel = Combo(m_pSets, row, kSetA + slot);
            set.m_arrChannel[slot] = channel != nullptr ? channel->currentIndex() - 1 : -1;
        }
        system.m_arrSets.push_back(set);
    }
    QSet<QString> bayNames;
    for (int row = 0; row < m_pBays->rowCount(); ++row) {
        CBay bay;
        const QString name = CellText(m_pBays, row, kBayName);
        if (name.isEmpty())
            return error = QStringLiteral("Bay %1 has no name.").arg(row + 1), std::nullopt;
        if (bayNames.contains(name))
            return error = QStringLiteral("Two bays are named %1.").arg(name), std::nullopt;
        bayNames.insert(name);
        bay.m_strName = name.toStdString();
        const QComboBox* voltage = Combo(m_pBays, row, kBayVoltage);
        const QComboBox* current = Combo(m_pBays, row, kBayCurrent);
        bay.m_strVoltage = voltage != nullptr ? voltage->currentText().trimmed().toStdString() : std::string();
        bay.m_strCurrent = current != nullptr ? current->currentText().trimmed().toStdString() : std::string();
        QStringList line;
        for (int col = kBayR1; col <= kBayKm; ++col)
            line.append(CellText(m_pBays, row, col));
        // The length is optional, so an empty last cell is dropped: four impedances alone give
        // four fields, and with a length five. An empty cell before that stays as an empty field,
        // which keeps the other values in their places.
        if (line.last().isEmpty())
            line.removeLast();
        // When all the cells are empty the joined text is empty too, and the bay keeps no line
        // data instead of failing to parse.
        if (!line.join(QString()).isEmpty()) {
            bay.m_line = CLineData::Parse(line.join(QLatin1Char(',')).toStdString());
            if (!bay.m_line)
                return error = QStringLiteral("Bay %1: the line data are R1, X1, R0, X0 in ohms and the length in km, "
                                              "as numbers.")
                                   .arg(name),
                       std::nullopt;
        }
        system.m_arrBays.push_back(bay);
    }
    return system;
}

void CPhaseSetsDlg::accept()
{
    QString error;
    const std::optional<CPowerSystem> system = TableSystem(error);
    if (!system) {
        // The dialog stays open with the tables as typed, so the user can correct the row named in
        // the message.
        m_pError->setText(error);
        return;
    }
    m_system = *system;
    QDialog::accept();
}
