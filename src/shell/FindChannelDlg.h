#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

// View > Find Channel...: a box that stays open beside the diagrams; Find Next (or Enter) selects and
// shows the next row whose name holds the text, whatever its case, going round from the last row to
// the first, and says "not found" when no row's name holds it.
class CFindChannelDlg : public QDialog {
    Q_OBJECT
public:
    // find shows the next row for a text and says whether there was one.
    using FindFn = std::function<bool(const QString& text)>;
    CFindChannelDlg(FindFn find, QWidget* parent);

    QLineEdit* TextEdit() const { return m_pText; }
    QLabel* StatusLabel() const { return m_pStatus; }
    void FindNext();

private:
    FindFn m_fnFind;
    QLineEdit* m_pText = nullptr;
    QLabel* m_pStatus = nullptr;
};
