/*
 * Builds a fixed-size dialog of labels beside an icon, with an OK button that accepts it. All the
 * work is in the constructor; the name and maker labels are kept as members for the header's
 * accessors, and the dialog owns every widget as its Qt parent.
 */
#include "shell/AboutDlg.h"

#include "shell/Icons.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#ifndef ONDALIS_VERSION
// Used only when the build defines no version. A definition from outside must include its quotes,
// since QStringLiteral needs a string literal.
#define ONDALIS_VERSION "0.0"
#endif

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    const QString app = QStringLiteral("Ondalis");
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About %1").arg(app));
    setWindowIcon(CIcons::Application());

    auto* icon = new QLabel(this);
    icon->setPixmap(CIcons::Application().pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_pName = new QLabel(QStringLiteral("%1 Application").arg(app), this);
    m_pName->setObjectName(QStringLiteral("NameLine"));
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(ONDALIS_VERSION)), this);
    auto* about = new QLabel(QStringLiteral("A viewer and analyser of COMTRADE fault records (IEEE C37.111, 1991 and 1999)."), this);
    about->setWordWrap(true);
    m_pMaker = new QLabel(QStringLiteral("Halvorn Vuduvode Inc"), this);
    m_pMaker->setObjectName(QStringLiteral("MakerLine"));
    QFont makerFont = QApplication::font("QMenu");
    makerFont.setWeight(QFont::Bold);
    m_pMaker->setFont(makerFont);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // The icon spans the four text rows, and the buttons take the fifth row across both columns.
    layout->addWidget(icon, 0, 0, 4, 1);
    layout->addWidget(m_pName, 0, 1);
    layout->addWidget(version, 1, 1);
    layout->addWidget(about, 2, 1);
    layout->addWidget(m_pMaker, 3, 1);
    layout->addWidget(buttons, 4, 0, 1, 2);
    layout->setColumnMinimumWidth(1, 320);
    // The dialog keeps to its layout's size hint and cannot be resized; the 320 pixel minimum
    // gives the wrapped text its room.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
