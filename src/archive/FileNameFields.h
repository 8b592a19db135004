#pragma once

#include <optional>
#include <string>

// The fields of a record's file name written by the IEEE C37.232 naming convention:
// "start date,start time,time code,station,device,company[,user fields...].ext", e.g.
// "230914,101502123,+2,North Yard,DFR7,Grid Co.cfg". A name that does not follow it has none.
class CFileNameFields {
public:
    std::string date;      // the start date, ISO 8601 (YYYY-MM-DD); a two-digit year from 70 is 19YY, else 20YY
    std::string time;      // the start time, hh:mm:ss with the fraction as written
    std::string timeCode;  // the time code as written: the offset from UTC (-5, +5h30, 0, ...)
    std::string station;
    std::string device;
    std::string company;
    std::string user;  // the user fields as written, commas included; empty when there are none

    // fileName: the name without its folder, with or without its extension.
    static std::optional<CFileNameFields> Parse(const std::string& fileName);
};
