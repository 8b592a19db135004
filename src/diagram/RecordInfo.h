#pragma once

#include <string>

class CRateSegments;

// What the drawing of a row needs to know of its record.
struct CRecordInfo {
    int m_nGroupMode = 0;
    int m_nTriggerSample = 0;
    int m_nEndSamp = 0;
    double m_dSampRate = 0.0;
    int m_nLineFreq = 60;
    std::string m_strTriggerTime;  // the trigger time text shown over the trigger window
    bool m_bRmsScaleReady = true;   // the largest window RMS is known, so RMS rows can be scaled
    const CRateSegments* m_pRates = nullptr;  // the runs of each rate when the rate changes; else null
};
