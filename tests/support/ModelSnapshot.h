#pragma once

#include <string>

class CComtradeAssay;

// Everything of a record's layout and display state that drawing could change, as text: the document
// size, every group's and row's rectangles, cursors, heights, switches, scales, and the channels'
// cursor values. Two equal snapshots mean nothing observable changed in between.
std::string ModelSnapshot(const CComtradeAssay& record);
