#pragma once

#include "model/AnalogObj.h"

#include <memory>
#include <string>
#include <vector>

class CComtradeAssay;
class CTempDir;
struct CGenerateSettings;

// A channel whose evaluation at a cursor gives the values a test sets for that cursor: cases can use
// exact numbers, and a text tells which cursor a grid asked for.
class CPresetChannel : public CAnalogObj {
public:
    struct CValues {
        std::vector<std::string> m_arrHarmText;  // the fundamental's text first
        std::string m_strRms;
        std::string m_strInst;
        std::string m_strThd;
        double m_dInst = 0.0;
        std::vector<double> m_arrPercent;  // harmonics 2 to H
        std::vector<double> m_arrMag;      // harmonics 1 to H
        std::vector<double> m_arrPhase;
    };

    // Texts "<name> fund|rms|inst|thd <cursor>" unless a case sets others.
    explicit CPresetChannel(const std::string& name);

    CCursorValue EvaluateCursor(int cursor) const override;

    CValues& At(int cursor) { return m_values[cursor == 1 ? 0 : 1]; }
    const CValues& At(int cursor) const { return m_values[cursor == 1 ? 0 : 1]; }
    mutable int m_nEvaluations[2] = {0, 0};

private:
    CValues m_values[2];
};

// Adds a channel to the record: into the last group when it has the same kind and name, else into a new
// one; counts it as an analog channel. The channel's type is the group's kind.
CPresetChannel& AddChannel(CComtradeAssay& record, int kind, const std::string& group, const std::string& name);
// Both cursors' values of every analog channel, as the panes' callers evaluate them before a grid reads.
void EvaluateCursors(CComtradeAssay& record);
// The trigger-window group and a digital group of two channels, which no grid shows.
void AddTriggerGroup(CComtradeAssay& record);
void AddDigitalGroup(CComtradeAssay& record);
// A record of `count` current channels in groups of three ("I1(Current)", "I2(Current)", ...), named
// "I1-A", "I1-B", ...; 1920 Hz, 15 harmonics, trigger at sample 100, station as given.
std::unique_ptr<CComtradeAssay> PresetRecord(int count, const std::string& station = "Station A");
// The generator's record written into dir and loaded with its data; null when it does not load.
std::unique_ptr<CComtradeAssay> LoadGenerated(const CGenerateSettings& settings, const CTempDir& dir);
