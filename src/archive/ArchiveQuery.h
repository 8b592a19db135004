#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

class CArchiveDatabase;
class CSqlStatement;

// The records of an index that match a search: by station (the configuration's or the file name's),
// start time, fault type, a channel's name and any SQL condition on the table `records`. Run on a
// database opened read-only, so a condition cannot change it.
class CArchiveQuery {
public:
    struct SFilter {
        std::optional<std::string> station;  // part of the name, any letter case
        std::optional<std::string> from;     // the start at or after this ISO 8601 date or time
        std::optional<std::string> to;       // the start at or before it, to its precision
        std::optional<std::string> fault;    // AG .. ABC, none
        std::optional<std::string> channel;  // part of a channel's name, any letter case
        std::optional<std::string> where;    // an SQL condition on the columns of `records`
    };

    // YYYY-MM-DD, optionally followed by Thh:mm, Thh:mm:ss or Thh:mm:ss.fraction.
    static bool IsDate(const std::string& text);
    static std::string Sql(const SFilter& filter);

    // Calls each on every matching row, ordered by path; a bad condition throws CArchiveError.
    static void Run(CArchiveDatabase& db, const SFilter& filter, const std::function<void(const CSqlStatement&)>& each);
    // The row as JSON: every column but the path's bytes, which are given as "path_hex" where the path
    // is no UTF-8.
    static nlohmann::ordered_json RowJson(const CSqlStatement& row);
};
