#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

// View > Add Calculated Row...: every quantity the record's phase sets and bays offer, the rows shown
// checked; unchecking one removes its row.
class CCalculatedRowDlg : public QDialog {
    Q_OBJECT
public:
    CCalculatedRowDlg(const std::vector<std::string>& offered, const std::vector<std::string>& shown,
                      QWidget* parent = nullptr);
    std::vector<std::string> Checked() const;

private:
    QListWidget* m_pList = nullptr;
};
