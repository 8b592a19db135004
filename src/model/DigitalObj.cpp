#include "model/DigitalObj.h"

#include "diagram/ObjectKind.h"

CDigitalObj::CDigitalObj()
{
    m_strGroupName = "Digital Status";
    m_nType = kKindDigital;
    m_crDigital = kDigitalColour;
    m_nHeight = 40;
}
