#include "record/ComtradeTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

CComtradeTime Parsed(const std::string& text)
{
    CComtradeTime t;
    t.Parse(text);
    return t;
}

// Runs f with TZ set to zone and restores the previous zone.
template <typename F>
void WithZone(const char* zone, F f)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", zone, 1);
    tzset();
    f();
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace

TEST(ComtradeTime, ParsesDayFirst)
{
    const CComtradeTime t = Parsed("27/11/2015,09:05:03.250000");
    EXPECT_EQ(t.m_nYear, 2015);
    EXPECT_EQ(t.m_nMonth, 11);
    EXPECT_EQ(t.m_nDay, 27);
    EXPECT_EQ(t.m_nHour, 9);
    EXPECT_EQ(t.m_nMinute, 5);
    EXPECT_DOUBLE_EQ(t.m_dSecond, 3.25);
    EXPECT_EQ(t.ToText(), "2015-11-27, 9:5:3.250000");
}

TEST(ComtradeTime, ClampsEveryField)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"01/01/2000,00:00:60.5", "2000-1-1, 0:0:59.999999"},
        {"01/01/-5,00:00:00", "1970-1-1, 0:0:0.000000"},
        {"40/13/3500,25:61:-1", "3000-12-31, 23:59:0.000000"},
        {"12/25/02,10:00:00", "1970-12-12, 10:0:0.000000"},  // month-first 1991 line: day and month swap
        {"", "1970-1-1, 0:0:0.000000"},                       // every part missing
        {"15", "1970-1-15, 0:0:0.000000"},                    // no separator: all day
        {"01/02/2003,04:05:06.5:99:88", "2003-2-1, 4:5:6.500000"},  // a seventh part is ignored
        {"01/02/2003,04:05:nan", "2003-2-1, 4:5:0.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(c.text).ToText(), c.expected) << c.text;
}

TEST(ComtradeTime, DiffSecondsKeepsFractionsExact)
{
    EXPECT_DOUBLE_EQ(DiffSeconds(Parsed("01/01/2000,00:00:01.5"), Parsed("01/01/2000,00:00:00.25")), 1.25);
    // Calendar seconds near 1e9 would swallow the last digits of the fraction.
    const double d = DiffSeconds(Parsed("01/01/2007,12:22:50.7075"), Parsed("01/01/2007,12:22:50.4075"));
    EXPECT_EQ(d * 5760.0 + 1e-6 >= 1728.0, true) << d;
    EXPECT_NEAR(d, 0.3, 1e-12);
    // 31 April counts as 1 May.
    EXPECT_DOUBLE_EQ(DiffSeconds(Parsed("31/04/2020,00:00:00"), Parsed("01/05/2020,00:00:00")), 0.0);
    EXPECT_DOUBLE_EQ(DiffSeconds(Parsed("01/01/2000,00:00:00"), Parsed("01/01/2000,00:00:02")), -2.0);
}

TEST(ComtradeTime, DiffSecondsIgnoresZoneAndDaylightSaving)
{
    // Across the European spring change: one wall-clock hour is one hour of the record.
    const CComtradeTime before = Parsed("29/03/2020,01:30:00");
    const CComtradeTime after = Parsed("29/03/2020,02:30:00");
    for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "NZST-12NZDT"}) {
        WithZone(zone, [&] { EXPECT_DOUBLE_EQ(DiffSeconds(after, before), 3600.0) << zone; });
    }
    // The extremes of the clamps still give a difference.
    WithZone("NZST-12NZDT", [&] {
        EXPECT_GT(DiffSeconds(Parsed("31/12/3000,23:59:59"), Parsed("01/01/1970,00:00:00")), 3.2e10);
    });
}
