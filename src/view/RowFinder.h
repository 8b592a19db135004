#pragma once

#include <functional>
#include <string>

class CComtradeAssay;
class CObjectEx;

// The diagram rows a click on a channel or a search for a name leads to: the row that shows a channel
// (its own, or in group mode 1 its group's shared diagram), the next row whose names match, selecting
// one row alone and the scroll that brings it into view.
class CRowFinder {
public:
    using NameTest = std::function<bool(const std::string& name)>;

    // The row that shows object (a row itself, or a channel of a group drawn as one); null when none does.
    static CObjectEx* RowOf(const CComtradeAssay& record, const CObjectEx& object);
    // The first row after the selected one (from the first row when none is selected), going round to the
    // selected one itself last, whose name, or one of whose channels' names, passes test; null when none.
    static CObjectEx* NextRow(const CComtradeAssay& record, const NameTest& test);
    // Selects row and nothing else.
    static void SelectOnly(const CComtradeAssay& record, const CObjectEx& row);
    // The document y of the window's top edge that shows row whole (its top at the window's top when it
    // is taller than the window), keeping scrollY when the row is in view already.
    static int ScrollYToShow(const CObjectEx& row, int scrollY, int clientHeight);
};
