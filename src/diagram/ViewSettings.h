#pragma once

// What the value axes, traces and x axes show.
enum class EValueMode { Instantaneous, Rms };
enum class EScaleSide { Primary, Secondary };
enum class EXAxisMode { Time, SampleNumber };

// The view's display settings that every row's drawing reads; plain data, so that drawing knows
// nothing of the menus that change it.
struct CViewSettings {
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 2048;

    int m_nZoom = 1;
    EValueMode m_nValueMode = EValueMode::Instantaneous;
    EScaleSide m_nScaleSide = EScaleSide::Secondary;
    EXAxisMode m_nXAxisMode = EXAxisMode::Time;
    // Draw one line segment per sample instead of a per-column envelope: the plain drawing that the
    // fast one is held against in tests and benchmarks.
    bool m_bEverySample = false;

    bool IsRms() const { return m_nValueMode == EValueMode::Rms; }
    bool IsSampleAxis() const { return m_nXAxisMode == EXAxisMode::SampleNumber; }
    bool IsPrimary() const { return m_nScaleSide == EScaleSide::Primary; }
    void SetZoom(int zoom) { m_nZoom = zoom < kMinZoom ? kMinZoom : zoom > kMaxZoom ? kMaxZoom : zoom; }
};
