#pragma once

#include <complex>
#include <optional>
#include <string>

// A line's whole positive- and zero-sequence impedance in primary ohms, and its length in km (0 when
// not known).
class CLineData {
public:
    CLineData() = default;
    CLineData(double r1, double x1, double r0, double x0, double km) : m_dR1(r1), m_dX1(x1), m_dR0(r0), m_dX0(x0), m_dKm(km) {}

    // Empty when the data can locate a fault, else why not.
    std::string Check() const;
    std::complex<double> Z1() const { return {m_dR1, m_dX1}; }
    std::complex<double> Z0() const { return {m_dR0, m_dX0}; }
    // The residual compensation (Z0 - Z1) / (3 Z1).
    std::complex<double> K0() const { return (Z0() - Z1()) / (3.0 * Z1()); }
    bool HasLength() const { return m_dKm > 0.0; }

    // "R1,X1,R0,X0[,KM]"; nothing when the text is not four or five numbers.
    static std::optional<CLineData> Parse(const std::string& text);

    double m_dR1 = 0.0;
    double m_dX1 = 0.0;
    double m_dR0 = 0.0;
    double m_dX0 = 0.0;
    double m_dKm = 0.0;
};
