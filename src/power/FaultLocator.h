#pragma once

#include <complex>
#include <optional>

// Where on a line a fault lies, as a fraction of the line from the measuring end, from the faulted
// loop's voltage and current and the line's positive-sequence impedance on the same side.
class CFaultLocator {
public:
    using Phasor = std::complex<double>;

    // The loop reactance over the line's: exact for a bolted fault.
    static std::optional<double> Reactance(const Phasor& loopImpedance, const Phasor& lineZ1);
    // Takagi: the fault resistance's drop is taken in phase with the superimposed current, so
    // m = Im(V·conj(ΔI)) / Im(Z1·I·conj(ΔI)); exact where the system's impedances share one angle.
    static std::optional<double> Takagi(const Phasor& voltage, const Phasor& current, const Phasor& superimposed,
                                        const Phasor& lineZ1);
};
