#pragma once

#include <QDialog>

#include <functional>
#include <string>

class CComtradeAssay;
class CObjectEx;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Channel Properties": renames a channel (or, one group per diagram, a signal group) and sets the
// height of its rows. Changes go to the object found by name; the view lays out again after each.
// The view keeps one instance, so the name and height members carry over from one run to the next.
class CDlgChProperty : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kMinHeight = 5;
    static constexpr unsigned kMaxHeight = 1000;

    explicit CDlgChProperty(QWidget* parent = nullptr);

    // Runs the dialog modally on the record; relayout lays the rows out again and repaints.
    int Run(CComtradeAssay& record, std::function<void()> relayout);
    // What the dialog does when it opens: Apply disabled, the list filled afresh, the current object
    // taken from the selection flags.
    void Open(CComtradeAssay& record, std::function<void()> relayout);
    // The Apply button's action; false when the height did not pass validation.
    bool Apply();

    QListWidget* List() const { return m_pList; }
    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* HeightEdit() const { return m_pHeight; }
    QCheckBox* LegendBox() const { return m_pLegend; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QPushButton* ApplyButton() const { return m_pApply; }

    const std::string& GetChannelName() const { return m_strChannelName; }
    unsigned GetChannelHeight() const { return m_nChannelHeight; }

private:
    void FillList();
    void TakeCurrent(const std::string& name, const CObjectEx& object, bool legend);
    void OnSelChange();
    void OnEdit();
    void OnOK();
    // Members into the controls; not an edit.
    void ShowMembers();
    // Controls into the members, all or nothing; a value out of range shows the message and keeps the
    // members as they were.
    bool ExchangeFromControls();

    QListWidget* m_pList;
    QLineEdit* m_pName;
    QLineEdit* m_pHeight;
    QCheckBox* m_pLegend;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    QPushButton* m_pApply;

    CComtradeAssay* m_pRecord = nullptr;
    std::function<void()> m_fnRelayout;
    bool m_bFilling = false;  // controls being set by the dialog itself

public:
    std::string m_strChannelName;
    unsigned m_nChannelHeight = 0;
};
