#pragma once

#include "power/PowerMeasurement.h"
#include "power/PowerSystem.h"

#include <memory>
#include <optional>
#include <string>

class CComtradeAssay;
class CSheet;

// The "Power System" grid: one row per value at cursor 1. First the frequency; then per phase set its
// zero, positive and negative sequence (magnitude, angle) and the negative/positive and zero/positive
// ratios; then per bay P, Q, S, the power factor, the six loop impedances (R, X), the fault type and
// the fault's place by the reactance and the Takagi methods (fraction of the line, km). Columns: set or
// bay, quantity, value, its unit, a second value (angle, X or km), its unit. Numbers are bare, their
// units in the unit columns, so the copied table reads as numbers. Every row's tooltip names its
// source and method, and for a value not given ("--") the reason.
class CPowerSystemGrid {
public:
    static constexpr int kColumns = 6;
    static constexpr int kSetRows = 5;
    static constexpr int kBayRows = 4 + CPowerMeasurement::kLoops + 3;

    // What a refresh measures at: cursor 1's sample, cursor 2's as the pre-fault sample when it lies
    // before cursor 1, and the side the channels show.
    struct SCursors {
        int sample = 0;
        std::optional<int> prefault;
        bool primary = false;
        bool operator==(const SCursors&) const = default;
    };
    static SCursors CursorsOf(const CComtradeAssay& record);

    explicit CPowerSystemGrid(CSheet& sheet);
    ~CPowerSystemGrid();

    // Lays the grid out for the system (kept by the grid) and fills it at the record's cursors.
    void BuildGrid(const CComtradeAssay& record, const CPowerSystem& system);
    // After a cursor moved or the side changed: measures again and rewrites the texts, unless the
    // cursors and the side are those of the last fill. True when it measured.
    bool Refresh(const CComtradeAssay& record);
    // Writes one measurement's texts; the layout stays.
    void Fill(const CComtradeAssay& record, const CPowerMeasurement::SResult& result, const SCursors& cursors);

    // The whole table as tab-separated lines, the heading row first.
    std::string CopyText() const;
    const CPowerSystem& System() const { return m_system; }
    static int RowCount(const CPowerSystem& system);

private:
    struct SRow;
    void PutRow(int row, const SRow& values);
    int FillSet(int row, const CComtradeAssay& record, const CPowerMeasurement::SSet& set);
    int FillBay(int row, const CPowerMeasurement::SBay& bay, const SCursors& cursors);

    CSheet& m_sheet;
    CPowerSystem m_system;
    std::unique_ptr<CPowerMeasurement> m_pMeasurement;
    std::optional<SCursors> m_filledAt;
};
