#pragma once

#include "platform/Object.h"

#include <string>

// A COMTRADE date and time with clamped fields.
class CComtradeTime : public CObject {
public:
    CComtradeTime() { SetFields(0, 0, 0, 0, 0, 0.0); }

    void Parse(std::string text);
    void SetFields(int year, int month, int day, int hour, int minute, double seconds);
    std::string ToText() const;

    int m_nYear = 1970;
    int m_nMonth = 1;
    int m_nDay = 1;
    int m_nHour = 0;
    int m_nMinute = 0;
    double m_dSecond = 0.0;
};

// a minus b in seconds.
double DiffSeconds(const CComtradeTime& a, const CComtradeTime& b);
