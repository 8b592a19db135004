#include "shell/PaneHeader.h"

#include "panes/HeaderText.h"
#include "shell/OndalisDoc.h"

#include <QFontDatabase>

CPaneHeader::CPaneHeader(COndalisDoc* document, QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("PaneHeader"));
    // A relay lays its header out in columns, and its lines are kept as they are.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    if (document == nullptr)
        return;
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setPlainText(QString::fromStdString(CHeaderText::Decode(document->Record()).GetText()));
}
