#pragma once

#include "platform/Array.h"
#include "platform/Object.h"

#include <cstdint>

// The analysis of one analog sample: the one-cycle window ending at that sample.
class CAnalogValue : public CObject {
public:
    CAnalogValue() = default;
    CAnalogValue(std::int64_t sample, std::int64_t time, int raw) : m_nSample(sample), m_nTime(time), m_nRaw(raw) {}
    const char* GetRuntimeClassName() const override { return "CAnalogValue"; }

    std::int64_t m_nSample = 0;
    std::int64_t m_nTime = 0;
    int m_nRaw = 0;
    double m_dInst = 0.0;
    double m_dFundMag = 0.0;
    double m_dFundPhase = 0.0;
    double m_dFundReal = 0.0;
    double m_dFundImag = 0.0;
    double m_dRmsWindow = 0.0;
    CArray<double> m_arrMag;    // harmonic h at index h - 1
    CArray<double> m_arrPhase;  // degrees
};
