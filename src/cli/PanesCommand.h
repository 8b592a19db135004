#pragma once

class CCommandLine;

// `ondalis-cli panes FILE.cfg [--cursor1 S] [--cursor2 S] [--primary] [--group-mode 0|1]`: what the
// docked panes show with the cursors on samples S (by default where the view first places them in a
// 1600 x 1000 window): the three grids, the vector diagrams and the header text, as one JSON object.
// Its status is 0, 1 after a failed load, 2 for bad usage or an unreadable path.
void AddPanesCommand(CCommandLine& line);
