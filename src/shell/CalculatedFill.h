#pragma once

class COndalisView;

// Before a picture, a print or a preview: the calculated rows' missing blocks, so that no row of it
// shows "…". They are computed on a thread of their own while the user-interface thread waits on a
// progress dialog that appears after a moment and can cancel; they are stored on the user-interface
// thread once all are in.
class CCalculatedFill {
public:
    // True when every row has its values (at once when none is missing); false when cancelled, or when
    // the view went meanwhile.
    static bool FillBeforePicture(COndalisView& view);
};
