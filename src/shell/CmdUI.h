#pragma once

// What a command's handler says about its menu item or button. A command that nobody handles is
// disabled, so a command is only offered where something acts on it.
struct CCmdUI {
    bool m_bHandled = false;
    bool m_bEnabled = true;
    bool m_bCheckable = false;
    bool m_bChecked = false;

    void Enable(bool on = true)
    {
        m_bHandled = true;
        m_bEnabled = on;
    }
    void SetCheck(bool on)
    {
        m_bHandled = true;
        m_bCheckable = true;
        m_bChecked = on;
    }
};
