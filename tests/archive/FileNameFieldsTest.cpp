// The fields of a file name written by the IEEE C37.232 naming convention, and the names that do not
// follow it.
#include "archive/FileNameFields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct NameCase {
    const char* name;
    const char* date;  // null: the name does not follow the convention
    const char* time = nullptr;
    const char* timeCode = nullptr;
    const char* station = nullptr;
    const char* device = nullptr;
    const char* company = nullptr;
    const char* user = nullptr;
};

const NameCase kCases[] = {
    {"230914,101502123,+2,North Yard,DFR7,Grid Co.cfg", "2023-09-14", "10:15:02.123", "+2", "North Yard", "DFR7",
     "Grid Co", ""},
    // A four-digit year, a time code with minutes, user fields after the company.
    {"20240229,235959.5,-5h30,Sub 1,Relay,ACME,Line 4,Trip.CFG", "2024-02-29", "23:59:59.5", "-5h30", "Sub 1", "Relay",
     "ACME", "Line 4,Trip"},
    {"990101,000000,0,S,D,C", "1999-01-01", "00:00:00", "0", "S", "D", "C", ""},
    {"690607,080910,10t,S,D,C.cff", "2069-06-07", "08:09:10", "10t", "S", "D", "C", ""},
    {"fault.cfg", nullptr},
    {"230914,101502123,+2,North Yard,DFR7.cfg", nullptr},      // five fields
    {"231314,101502123,+2,S,D,C.cfg", nullptr},                // month 13
    {"230229,101502123,+2,S,D,C.cfg", nullptr},                // 29 February of a common year
    {"230914,241502123,+2,S,D,C.cfg", nullptr},                // hour 24
    {"230914,1015,+2,S,D,C.cfg", nullptr},                     // a time without seconds
    {"230914,101502123,+2,,D,C.cfg", nullptr},                 // no station
    {"230914,101502123,east,S,D,C.cfg", nullptr},              // no offset
    {"230914,101502123,+5h75,S,D,C.cfg", nullptr},             // 75 minutes
    {"2309x4,101502123,+2,S,D,C.cfg", nullptr},
};

TEST(FileNameFieldsTest, NamesOfTheConventionGiveTheirFieldsAndOthersNone)
{
    for (const NameCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<CFileNameFields> fields = CFileNameFields::Parse(c.name);
        if (!c.date) {
            EXPECT_FALSE(fields.has_value());
            continue;
        }
        ASSERT_TRUE(fields.has_value());
        EXPECT_EQ(fields->date, c.date);
        EXPECT_EQ(fields->time, c.time);
        EXPECT_EQ(fields->timeCode, c.timeCode);
        EXPECT_EQ(fields->station, c.station);
        EXPECT_EQ(fields->device, c.device);
        EXPECT_EQ(fields->company, c.company);
        EXPECT_EQ(fields->user, c.user);
    }
}

}  // namespace
