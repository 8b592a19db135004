#pragma once

#include <complex>
#include <optional>
#include <string>

// What the two-source line model is asked for.
struct CFaultModelSettings {
    std::string m_strFault = "none";  // AG BG CG AB BC CA ABG BCG CAG ABC or none
    double m_dPlace = 0.5;            // fault place, fraction of the line from the measuring end
    double m_dResistance = 0.0;       // fault resistance, primary ohms
    double m_dLoadAngle = 10.0;       // degrees the local source leads the remote one
    std::optional<double> m_signalHz; // the signal's frequency at the record's start; else the line frequency
    double m_dRamp = 0.0;             // Hz per second
    bool m_bHomogeneous = false;      // every impedance at the line's positive-sequence angle
    bool m_bDcOffset = false;         // the fault current starts with the offset that keeps it continuous
    std::optional<double> m_recloseMs;  // the breaker closes again this long after the last pole cleared
};

// A 132 kV line between two sources, seen from the local end: the pre-fault load flow and the fault
// solved on the textbook sequence networks (Thevenin impedances at the fault point, the standard
// connections of the fault types), all in primary volts, amperes and ohms.
class CTwoSourceModel {
public:
    using Phasor = std::complex<double>;

    // Phase voltages at the local bus and the line currents leaving it, RMS phasors.
    struct SState {
        Phasor V[3];
        Phasor I[3];
    };

    static constexpr double kLineKm = 100.0;
    static constexpr double kPhaseVolts = 132000.0 / 1.7320508075688772;
    static constexpr double kRemoteMagnitude = 0.97;
    static constexpr double kVtRatio = 132000.0 / 110.0;
    static constexpr double kCtRatio = 1000.0 / 1.0;

    // Empty when the settings describe a case, else a one-line reason.
    static std::string CheckSettings(const CFaultModelSettings& settings);
    static bool IsFaultType(const std::string& type);

    explicit CTwoSourceModel(const CFaultModelSettings& settings);

    SState Prefault() const;
    SState Fault() const;
    // The local breaker open, the line side dead: the bus voltage of the local source alone.
    SState Open() const;

    Phasor LineZ1() const { return m_zL1; }
    Phasor LineZ0() const { return m_zL0; }
    Phasor SourceZ1(bool local) const { return local ? m_zS1 : m_zR1; }
    Phasor SourceZ0(bool local) const { return local ? m_zS0 : m_zR0; }
    const CFaultModelSettings& Settings() const { return m_settings; }

private:
    // The fault's sequence currents at the fault point (zero, positive, negative).
    void FaultCurrents(Phasor& zero, Phasor& positive, Phasor& negative) const;
    Phasor LoadCurrent() const;
    static SState FromSequences(const Phasor v[3], const Phasor i[3]);

    CFaultModelSettings m_settings;
    Phasor m_zS1, m_zS0, m_zR1, m_zR0, m_zL1, m_zL0;
    Phasor m_eS, m_eR;
};
