/*
 * Computes the harmonics, phases and RMS of a sliding window directly from the sums, one sample at
 * a time. Push stores a value, moves the window on and has the analysis fill in that newest value.
 * The cursor methods later search the stored values by sample number and copy the results out.
 * UpdateCursorValues has to run before UpdateHarmonicPercent for the same target, because the
 * second reads the fundamental the first left in the cursor.
 */
#include "support/ReferenceAnalysis.h"

#include "platform/Format.h"

#include <cmath>

// The window starts with raw zeros, which count as b after scaling, so the first N - 1 results
// still include them. Push writes the last slot and so needs N of at least 1.
CReferenceChannel::CReferenceChannel(double a, double b, int N, int H)
    : m_arrWindow(static_cast<size_t>(N > 0 ? N : 0), 0), m_dA(a), m_dB(b), m_nN(N), m_nH(H)
{
}

void CReferenceChannel::Push(std::int64_t sample, std::int64_t time, int raw)
{
    m_lstValues.push_back(std::make_unique<CAnalogValue>(sample, time, raw));
    // The oldest value drops out at index 0 and the newest goes to the end, the order the angles
    // in CalcHarmonics rely on.
    for (size_t i = 0; i + 1 < m_arrWindow.size(); ++i)
        m_arrWindow[i] = m_arrWindow[i + 1];
    m_arrWindow.back() = raw;
    CalcHarmonics(static_cast<int>(sample), m_nN, m_nH);
}

void CReferenceChannel::CalcHarmonics(int /*sample*/, int N, int H)
{
    CAnalogValue& R = *m_lstValues.back();
    if (H < 1)
        return;
    const int L = static_cast<int>(m_arrWindow.size());
    for (int h = 1; h <= H; ++h) {
        // re and q are rounded to single precision at every addition while im stays double;
        // changing either type changes the low digits of the results.
        float re = 0;
        double im = 0;
        float q = 0;
        double x = 0;
        for (int i = 0; i < L; ++i) {
            x = m_arrWindow[static_cast<size_t>(i)] * m_dA + m_dB;
            // Counting from i + 1 puts the newest sample at a whole turn: with N = 4 and h = 1 the
            // angles are 90, 180, 270 and 360 degrees.
            const double theta = ((i + 1) * h) * 6.28318530717958 / N;
            re += x * std::cos(theta);
            im += x * std::sin(theta);
            if (h == 1)
                q += x * x;
        }
        // After the loop x still holds the last, newest sample in scaled form.
        if (h == 1)
            R.m_dInst = L == 0 ? 0.0 : x;
        // Turns the sums into RMS values: a sine of peak 10 sums to 5N over a full cycle, and 5N *
        // sqrt(2) / N is 7.07.
        const double k = std::sqrt(2.0) / N;
        const float Re = static_cast<float>(re * k);
        const float Im = static_cast<float>(-(im * k));
        const double mag = std::sqrt(static_cast<double>(Re) * Re + static_cast<double>(Im) * Im);
        R.m_arrMag.Add(mag);
        double phase = 0.0;
        if (mag != 0) {
            phase = std::atan2(static_cast<double>(Im), static_cast<double>(Re)) * 57.2957795130823;
            if (phase < 0)
                phase += 360;
        }
        if (h == 1) {
            if (mag == 0) {
                R.m_dFundMag = R.m_dFundPhase = R.m_dFundReal = R.m_dFundImag = 0.0;
                R.m_arrPhase.Add(0.0);
            } else {
                R.m_dFundMag = mag;
                R.m_dFundPhase = phase;
                R.m_dFundReal = Re;
                R.m_dFundImag = Im;
                // Taken over the whole window, so it includes offset and harmonics, unlike the
                // fundamental's magnitude.
                const double rms = std::sqrt(q / N);
                R.m_dRmsWindow = rms;
                if (rms > m_dMaxRms)
                    m_dMaxRms = rms;
                R.m_arrPhase.Add(phase);
            }
        } else {
            R.m_arrPhase.Add(phase);
        }
    }
}

void CReferenceChannel::UpdateCursorValues(int target, bool primary, double ratio, Cursor& c) const
{
    // Cleared before the search: a target that no value carries leaves the lists empty, while the
    // instantaneous, fundamental and RMS fields keep what they held.
    c.harmPercent.clear();
    c.harmMag.clear();
    c.harmPhase.clear();
    if (!m_lstValues.empty())
        c.thd = 0;
    for (const auto& value : m_lstValues) {
        const CAnalogValue& R = *value;
        if (R.m_nSample != target)
            continue;
        const double s = primary ? ratio : 1.0;
        c.inst = R.m_dInst * s;
        c.fundMag = R.m_dFundMag * s;
        c.fundPhase = R.m_dFundPhase;
        c.fundReal = R.m_dFundReal * s;
        c.fundImag = R.m_dFundImag * s;
        c.rms = R.m_dRmsWindow * s;
        for (int k = 0; k < R.m_arrMag.GetSize(); ++k) {
            c.harmMag.push_back(c.fundMag == 0 ? 0.0 : R.m_arrMag[k] * s);
            c.harmPhase.push_back(c.fundMag == 0 ? 0.0 : R.m_arrPhase[k]);
        }
        if (c.fundMag == 0) {
            c.thdText = "--";
        } else {
            // Index 0 is the fundamental, so the sum starts at the second harmonic. Magnitudes 10,
            // 3 and 4 give 100 * 5 / 10, shown as "50.00 %". The ratio would cancel out, so the
            // stored values are used as they are.
            double sum = 0;
            for (int k = 1; k < R.m_arrMag.GetSize(); ++k)
                sum += R.m_arrMag[k] * R.m_arrMag[k];
            c.thd = 100 * std::sqrt(sum) / R.m_dFundMag;
            c.thdText = Format("%.2f %%", c.thd);
        }
        return;
    }
}

void CReferenceChannel::UpdateHarmonicPercent(int target, Cursor& c) const
{
    c.harmPercent.clear();
    for (const auto& value : m_lstValues) {
        const CAnalogValue& R = *value;
        if (R.m_nSample != target)
            continue;
        for (int k = 1; k < R.m_arrMag.GetSize(); ++k)
            c.harmPercent.push_back(c.fundMag == 0 ? 0.0 : 100 * std::fabs(R.m_arrMag[k]) / R.m_dFundMag);
        // The first record with the number only; later ones would append percentages no view shows.
        return;
    }
}
