#pragma once

// The view's display settings that every row's drawing reads. Three of them hold the command id of
// the active choice, so that a command's check mark compares its own id with them.
struct CViewSettings {
    static constexpr int kInstantaneous = 32773;  // "Instaneous Values"
    static constexpr int kRms = 32774;            // "R.M.S. Values"
    static constexpr int kPrimary = 32783;        // "Display Primary Value"
    static constexpr int kSecondary = 32784;      // "Display Secondary Value"
    static constexpr int kTimeAxis = 32791;       // "X-axis Time(msec)"
    static constexpr int kSampleAxis = 32792;     // "X-axis Sample Number"
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 2048;

    int m_nZoom = 1;
    int m_nValueMode = kInstantaneous;
    int m_nScaleSide = kSecondary;
    int m_nXAxisMode = kTimeAxis;
    // Draw one line segment per sample instead of a per-column envelope: the plain drawing that the
    // fast one is held against in tests and benchmarks.
    bool m_bEverySample = false;

    bool IsRms() const { return m_nValueMode == kRms; }
    bool IsSampleAxis() const { return m_nXAxisMode == kSampleAxis; }
    void SetZoom(int zoom) { m_nZoom = zoom < kMinZoom ? kMinZoom : zoom > kMaxZoom ? kMaxZoom : zoom; }
};
