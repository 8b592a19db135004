#pragma once

#include <QDialog>

class QLabel;

// "About Ondalis": the program's name, version and maker.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* NameLabel() const { return m_pName; }
    QLabel* MakerLabel() const { return m_pMaker; }

private:
    QLabel* m_pName;
    QLabel* m_pMaker;
};
