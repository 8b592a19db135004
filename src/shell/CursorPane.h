#pragma once

// What the waveform view asks of a pane view when the cursors or the scaling side change. Each pane
// view answers the requests that concern it; the others do nothing.
class CCursorPane {
public:
    virtual ~CCursorPane() = default;
    // The value pane: the columns of one cursor.
    virtual void UpdateCursorColumns(int /*cursor*/) {}
    // The harmonic list panes: the values at cursor 1.
    virtual void FillValues() {}
    // The vector view: the phasors at cursor 1.
    virtual void RefreshVectors() {}
    // The power-system pane: the measurements at the cursors, on the side shown.
    virtual void RefreshPowerSystem() {}
    // The channels' names or their display changed: the pane is laid out again from the record.
    virtual void Rebuild() {}
};
