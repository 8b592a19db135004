#pragma once

#include <QCursor>
#include <QIcon>

// The program's own pictures, drawn with QPainter when first asked for: toolbar and pane icons, the
// window and document icons, and the view's pointer shapes.
class CIcons {
public:
    // The icon of a toolbar command, or a null icon for a command without one.
    static QIcon Command(int id);
    // The icon of a docking pane by pane id (130, 131, 132, 134, 135).
    static QIcon Pane(int paneId);
    static QIcon Application();
    static QIcon Document();
    // The chevron of a menu's entry that shows its hidden commands.
    static QIcon ExpandMenu();
    // The view's pointer in zoom mode: a magnifier whose hot spot is the lens centre.
    static QCursor ZoomCursor();
    // The pointer over a cursor line: a line with arrows to both sides.
    static QCursor CursorLineCursor();
};
