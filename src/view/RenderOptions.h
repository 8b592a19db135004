#pragma once

// How a record is drawn without a window: the client area and the commands a user would have given.
// Plain fields, so that the command line reads them without Qt and the drawing library draws from them.
struct CRenderOptions {
    int widthPx = 1600;
    int heightPx = 1000;
    int groupMode = 0;
    bool rms = false;
    bool sampleAxis = false;
    bool primary = false;
    int zoom = 1;
    int scrollX = 0;  // logical units to the right
    int scrollY = 0;  // logical units down
    bool everySample = false;
};
