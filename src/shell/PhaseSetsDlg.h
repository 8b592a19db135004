#pragma once

#include "power/PowerSystem.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class CComtradeAssay;
class QLabel;
class QTableWidget;

// View > "Phase Sets...": the record's phase sets (name, quantity, circuit, the channels of A, B, C
// and the optional N) and bays (name, voltage and current set, the line's R1, X1, R0, X0 in primary
// ohms and length in km), as tables the user edits, adds rows to and removes rows from. Find Again
// puts back what was found in the record. OK takes the tables only when every bay's line data is
// empty or four numbers with an optional length.
class CPhaseSetsDlg : public QDialog {
    Q_OBJECT
public:
    // The sets table's columns, and the bays table's.
    enum ESetColumn { kSetName, kSetQuantity, kSetCircuit, kSetA, kSetB, kSetC, kSetN, kSetColumns };
    enum EBayColumn { kBayName, kBayVoltage, kBayCurrent, kBayR1, kBayX1, kBayR0, kBayX0, kBayKm, kBayColumns };

    CPhaseSetsDlg(const CComtradeAssay& record, const CPowerSystem& system, const CPowerSystem& found,
                  QWidget* parent = nullptr);

    QTableWidget* SetsTable() const { return m_pSets; }
    QTableWidget* BaysTable() const { return m_pBays; }
    void AddSet();
    void AddBay();
    // Removes the current row of the table.
    void RemoveSet();
    void RemoveBay();
    void FindAgain();

    // The tables as a system; nothing, with the reason in `error`, when a bay's line data is not numbers.
    std::optional<CPowerSystem> TableSystem(QString& error) const;
    // What OK accepted.
    const CPowerSystem& System() const { return m_system; }
    QLabel* ErrorLabel() const { return m_pError; }

    void accept() override;

private:
    void Fill(const CPowerSystem& system);
    void PutSet(int row, const CPhaseSet& set);
    void PutBay(int row, const CBay& bay);
    // The bays' set lists follow the sets' names.
    void UpdateSetNames();

    QStringList m_lstChannels;
    CPowerSystem m_system;
    CPowerSystem m_found;
    QTableWidget* m_pSets;
    QTableWidget* m_pBays;
    QLabel* m_pError;
};
