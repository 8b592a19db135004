/*
 * Cuts raw configuration bytes into lines and lines into fields, and trims or checks the fields'
 * characters. SplitFields returns copies, while the views from SplitFieldViews last only as long
 * as the text behind the line.
 */
#include "platform/FieldText.h"

#include <algorithm>

std::vector<std::string> SplitFields(std::string_view line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            // Also handles a start at the very end: "a," gives "a" and an empty field, and an
            // empty line gives one empty field.
            fields.emplace_back(line.substr(start));
            return fields;
        }
        fields.emplace_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

std::vector<std::string_view> SplitFieldViews(std::string_view line, size_t maxFields)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    // With maxFields 2, "a,b,c" gives "a" and "b" and the rest is not searched; with 0 nothing is
    // returned.
    while (fields.size() < maxFields) {
        const size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

std::string StripSpaces(std::string_view field, StripMode mode)
{
    std::string out(field);
    if (mode == StripMode::All) {
        out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    } else {
        const size_t last = out.find_last_not_of(' ');
        // A field of blanks alone has no last character to keep and becomes empty.
        out.erase(last == std::string::npos ? 0 : last + 1);
    }
    return out;
}

bool IsDigitsOnly(std::string_view field)
{
    return std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsDigitsAndPoints(std::string_view field)
{
    // Only the characters are tested, not the form of a number: "1.2.3" passes, a sign or an
    // exponent does not.
    return std::all_of(field.begin(), field.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::vector<std::string> SplitConfigLines(const char* data, size_t length)
{
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == 0x0A) {
            lines.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next line
            // collects in it.
            current.clear();
        } else if (c >= 0x20 && c <= 0x7F) {
            // Carriage returns fail this range, so CR LF line ends leave no trace in the lines.
            current.push_back(static_cast<char>(c));
        }
    }
    lines.push_back(std::move(current));
    return lines;
}
