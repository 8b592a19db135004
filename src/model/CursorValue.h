#pragma once

#include "model/AnalogValue.h"
#include "platform/Array.h"

#include <string>

// What a channel shows for one cursor: the analysis of the window ending at the cursor's sample, on the
// side shown (primary or secondary), with its distortion, its harmonics as percentages of the
// fundamental and its texts.
class CCursorValue : public CAnalogValue {
public:
    const char* GetRuntimeClassName() const override { return "CCursorValue"; }

    // Whether the window at the cursor can hold harmonic n: with runs of rates only the harmonics of its
    // run's window; without, every one.
    bool HoldsHarmonic(int n) const { return m_nRunHarmonics < 0 || n <= m_nRunHarmonics; }
    std::string FundText() const { return m_arrHarmText.IsEmpty() ? std::string() : m_arrHarmText[0]; }

    double m_dThd = 0.0;
    CArray<double> m_arrPercent;        // harmonic h at index h - 2
    CArray<std::string> m_arrHarmText;  // the fundamental's text first
    std::string m_strInstText;
    std::string m_strRmsText;
    std::string m_strThdText;
    int m_nRunHarmonics = -1;  // -1 without runs of rates
    // The analysis of the cursor's new place runs elsewhere: the panes show "…" until it is in.
    bool m_bPending = false;
};
