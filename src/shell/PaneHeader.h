#pragma once

#include "shell/CursorPane.h"

#include <QPlainTextEdit>

class COndalisDoc;

// "Protection Relay Inform.": the record's header text, read only, set once when the view is made.
// It can be selected and copied.
class CPaneHeader : public QPlainTextEdit, public CCursorPane {
    Q_OBJECT
public:
    explicit CPaneHeader(COndalisDoc* document, QWidget* parent = nullptr);
    const char* GetRuntimeClassName() const { return "CPaneHeader"; }
};
