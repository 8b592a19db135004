/*
 * Rewrites a record's configuration text into lines a strict reader can take and notes what had to
 * change. Read decodes the bytes once, then a fixed chain of steps takes line after line through
 * NextLine, which moves the shared cursor and line number. Rewritten lines go to m_out, values the
 * strict form has no place for go to m_extras, and notes go to m_repairs. A line that cannot be
 * read is passed on as it came from NextLine, and several steps then end the reading. Field
 * repairs are gathered in a local list and appended once the line is accepted, so a rejected line
 * leaves none of them behind.
 */
#include "record/TolerantConfig.h"

#include "platform/FieldText.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Typographic dashes written for a minus sign: EN DASH and MINUS SIGN.
constexpr std::string_view kDashes[] = {"\xE2\x80\x93", "\xE2\x88\x92"};
// More fields than any line has; the rest of a long line is not split.
constexpr std::size_t kFieldLimit = 40;

// Cuts blanks only, not tabs: NextLine has already dropped all bytes below 0x20. The result is a
// copy, so it does not depend on the line it was cut from. A text of blanks alone gives "".
std::string Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return "";
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// The caller must already know that raw has a blank at one end, since a text with none would be
// described as "blank after the".
std::string BlankPhrase(std::string_view raw, const std::string& what)
{
    const bool before = !raw.empty() && raw.front() == ' ';
    const bool after = !raw.empty() && raw.back() == ' ';
    if (before && after)
        return "blanks around the " + what;
    return (before ? "blank before the " : "blank after the ") + what;
}

// Empty fields keep their place between the commas, so the number of fields survives: {"1", "",
// "A"} gives "1,,A".
std::string Join(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += fields[i];
    }
    return line;
}

// A number in any form strtod reads, with nothing else in the field; not NaN nor infinite.
std::optional<double> ParseNumber(std::string_view text)
{
    // from_chars accepts no leading plus, so one is taken off here: "+5" reads as 5, while "++5"
    // and a lone "+" are refused.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    double value = 0.0;
    // from_chars does not depend on the locale and skips no blanks. The end is compared below
    // because it stops at the first character it cannot use: "12abc" would otherwise read as 12.
    // It also reads "inf" and "nan", which is why isfinite is asked as well.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Writes without an exponent, in the shortest digits that read back as the same double: 1.5e-3
// gives "0.0015" and 1e3 gives "1000".
std::string FormatReal(double value)
{
    // Room for the longest fixed forms of a finite double: 309 digits before the point for the
    // largest, and under 330 characters for the tiniest.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return std::to_string(value);
    return std::string(buffer, end);
}

// Judges the form, not the size. One sign may lead; a lone sign or an empty text is refused.
bool IsIntegerText(std::string_view t)
{
    if (!t.empty() && (t.front() == '-' || t.front() == '+'))
        t.remove_prefix(1);
    return !t.empty() && IsDigitsOnly(t);
}

// The strict form of the last sample number and the time multiplier. A text that fails it, such as
// "1e3", is parsed and rewritten by ReadNumber.
bool IsPlainDecimal(std::string_view t)
{
    return IsDigitsAndPoints(t);
}

// The last character is not looked at, so "2" and "2x" both pass, while "2.0" fails on its point
// and is rewritten as "2" by ReadNumber. The empty case must be asked first, as size() - 1 would
// wrap around.
bool AllButLastDigits(std::string_view t)
{
    return t.empty() || IsDigitsOnly(t.substr(0, t.size() - 1));
}

// The line frequency as the strict step takes it: a positive whole part.
bool IsStrictLineFreq(std::string_view t)
{
    // The last character is left out of the digit test. The empty test has to come first, because
    // size() - 1 would wrap around. "0.5" fails, as its whole part is 0.
    return !t.empty() && IsDigitsAndPoints(t.substr(0, t.size() - 1)) && TextToInt(t) > 0;
}

// A zero written in digits passes by the first test; a text with other characters passes when
// TextToDouble makes something other than 0 of it.
bool IsStrictRate(std::string_view t)
{
    return IsDigitsAndPoints(t) || TextToDouble(t) != 0.0;
}

// Uses the same parser as ReadNumber. A field with this form is therefore either kept as written,
// "1.5e-3" included, or refused, and never rewritten through FormatReal.
bool IsReadableReal(std::string_view t)
{
    return ParseNumber(t).has_value();
}

// "-5h30" is minus five hours thirty minutes; "+9" nine hours; "0" none.
std::optional<int> ParseTimeOffset(std::string_view t)
{
    // The sign is kept apart from the hours so that it covers the minutes too and survives zero
    // hours: "-0h30" is -30.
    int sign = 1;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        sign = t.front() == '-' ? -1 : 1;
        t.remove_prefix(1);
    }
    // Without an "h" the position is npos, so substr takes the whole text as hours and the minutes
    // stay empty.
    const std::size_t h = t.find_first_of("hH");
    const std::string_view hours = t.substr(0, h);
    const std::string_view minutes = h == std::string_view::npos ? std::string_view() : t.substr(h + 1);
    if (hours.empty() || hours.size() > 2 || !IsDigitsOnly(hours) || minutes.size() > 2 || !IsDigitsOnly(minutes))
        return std::nullopt;
    // "5h" is refused: once the "h" is written, minutes must follow.
    if (h != std::string_view::npos && minutes.empty())
        return std::nullopt;
    // "-5h30" gives 5 * 60 + 30 = 330, returned as -330; "+9" gives 540. The range test comes
    // after, with 24 hours and 59 minutes as the highest parts taken.
    const int m = TextToInt(hours) * 60 + (minutes.empty() ? 0 : TextToInt(minutes));
    if (TextToInt(hours) > 24 || (!minutes.empty() && TextToInt(minutes) > 59))
        return std::nullopt;
    return sign * m;
}

// Two hexadecimal digits, so a tab shows as \x09. With its terminator that is five characters of
// the buffer.
std::string Hex(unsigned char c)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
    return buffer;
}

// Makes a line fit to show in a note. Bytes from 0x80 up are copied as they are, so UTF-8
// characters stay whole; without the cast they could be negative where char is signed, and be
// taken for control bytes.
std::string ShowControlBytes(std::string_view line)
{
    std::string shown;
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        shown += u < 0x20 ? Hex(u) : std::string(1, c);
    }
    return shown;
}

}  // namespace

// Clears the results of an earlier call first, so one object can read several texts. firstLine is
// the number the first line gets in the notes, and an empty encoding asks for detection. A step
// that returns false ends the reading, leaving in m_out the lines gathered up to there. The
// channel lines return nothing: if the text ends among them, ReadLineFreq finds no line and stops.
void CTolerantConfig::Read(const char* data, std::size_t length, long long firstLine, const std::string& encoding)
{
    m_out.clear();
    m_repairs.Clear();
    m_extras = SConfigExtras{};
    m_nextNumber = firstLine;
    std::string_view raw(data, length);
    std::size_t bom = 0;
    // Done before detection and decoding, so the mark neither sways the one nor ends up in the
    // station name after the other. substr shortens itself on a text under three bytes, which then
    // simply does not match.
    if (raw.substr(0, kBom.size()) == kBom) {
        bom = kBom.size();
        m_repairs.Add(firstLine, "byte-order mark before the first line", "EF BB BF", "dropped");
    }
    const std::string_view text = raw.substr(bom);
    m_extras.encoding = encoding.empty() ? CTextEncoding::Detect(text) : encoding;
    std::size_t undecodable = 0;
    m_text = CTextEncoding::Decode(text, m_extras.encoding, &undecodable);
    m_pos = 0;
    // Both notes count lines from m_nextNumber, so they must be made before the first NextLine,
    // while it still equals firstLine. ASCII is judged on the bytes before decoding.
    NoteEncoding(CTextEncoding::IsAscii(text.data(), text.size()));
    if (undecodable > 0)
        NoteUndecodable();

    long long total = 0;
    long long analog = 0;
    long long digital = 0;
    if (!ReadIdLine() || !ReadCountLine(total, analog, digital))
        return;
    ReadChannelLines(total, analog, digital);
    if (!ReadLineFreq() || !ReadRates() || !ReadTimeStamp("first time stamp") || !ReadTimeStamp("trigger time stamp") ||
        !ReadFileType())
        return;
    ReadTimeMult();
    if (m_extras.revision == 2013)
        Read2013Lines();
}

// Hands out the next line without its line end and moves m_pos past it. A position one beyond the
// size means the text is used up. The text "a\n" therefore gives "a" and then an empty line, and
// an empty text gives one empty line.
bool CTolerantConfig::NextLine(std::string& line, long long& number)
{
    if (m_pos > m_text.size())
        return false;
    const std::size_t nl = m_text.find('\n', m_pos);
    const std::size_t end = nl == std::string::npos ? m_text.size() : nl;
    line.assign(m_text, m_pos, end - m_pos);
    m_pos = nl == std::string::npos ? m_text.size() + 1 : nl + 1;
    number = m_nextNumber++;
    // Must come before DropControlBytes, which would otherwise note a repair on each line that
    // ends in CR LF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();  // the usual line end, not a repair
    line = DropControlBytes(std::move(line), number);
    return true;
}

// Makes one note for the whole text and shows the first line that is not ASCII as the sample of
// how it was read.
void CTolerantConfig::NoteEncoding(bool ascii)
{
    if (ascii)
        return;
    // The decoded text keeps every line break, so its first line that is not ASCII is the file's.
    const auto first = std::find_if(m_text.begin(), m_text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    const long long lineNo = m_nextNumber + std::count(m_text.begin(), first, '\n');
    const std::size_t at = static_cast<std::size_t>(first - m_text.begin());
    const std::size_t previous = m_text.rfind('\n', at);
    const std::size_t start = previous == std::string::npos ? 0 : previous + 1;
    // On the last line find gives npos, and the length stays larger than the rest of the text,
    // which substr cuts to what is there.
    std::string shown = m_text.substr(start, m_text.find('\n', at) - start);
    if (!shown.empty() && shown.back() == '\r')
        shown.pop_back();
    m_repairs.Add(lineNo, "text not in ASCII", ShowControlBytes(shown),
                  "read as " + CTextEncoding::DisplayName(m_extras.encoding));
}

// Decode reports how many bytes failed but not where, so the lines are found again by the U+FFFD
// left in them. A line gets one note, however many such characters it holds.
void CTolerantConfig::NoteUndecodable()
{
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    long long number = m_nextNumber;
    std::size_t start = 0;
    while (start <= m_text.size()) {
        const std::size_t feed = m_text.find('\n', start);
        const std::size_t end = feed == std::string::npos ? m_text.size() : feed;
        std::string line = m_text.substr(start, end - start);
        if (line.find(kReplacement) != std::string::npos) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            m_repairs.Add(number, "bytes not in " + CTextEncoding::DisplayName(m_extras.encoding), ShowControlBytes(line),
                          "read as U+FFFD");
        }
        ++number;
        // After the last line end is the size, so start passes it and the loop ends. A text that
        // ends in a line feed still has its empty last line looked at, as in NextLine.
        start = end + 1;
    }
}

// Removes the bytes below 0x20 without putting a blank in their place: "a", tab, "b" becomes "ab".
// The note is made before the removal, so it can show them. As NextLine calls this, the steps that
// split fields need not think of tabs.
std::string CTolerantConfig::DropControlBytes(std::string line, long long number)
{
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
    if (std::none_of(line.begin(), line.end(), isControl))
        return line;
    m_repairs.Add(number, "control characters in the line", ShowControlBytes(line), "dropped");
    line.erase(std::remove_if(line.begin(), line.end(), isControl), line.end());
    return line;
}

// Gives the text to write for a number field, or nothing when it cannot be read. A text that
// passes strictForm is kept character for character; another is parsed and written anew as its
// kind demands. raw is what is read and found what the notes show, which differ for a count with a
// letter. Notes reach sink only on success. For a count, " 1e3" gives "1000" with two notes, one
// for the blank and one for the exponent.
std::optional<std::string> CTolerantConfig::ReadNumber(long long line, std::string_view found, std::string_view raw,
                                                       const std::string& what, ENumberKind kind, StrictForm strictForm,
                                                       CRepairList& sink) const
{
    std::string t = Trim(raw);
    if (t.empty())
        return std::string(raw);  // an empty field is the strict step's to judge
    CRepairList notes;
    for (const std::string_view dash : kDashes) {
        // The dash is three bytes in UTF-8 and is looked for at the start only. It is replaced
        // before strictForm is asked, so a minus five written with it becomes "-5" and can then
        // pass as it is.
        if (t.compare(0, dash.size(), dash) == 0) {
            notes.Add(line, "dash for the minus sign in the " + what, Trim(found), "read as '-'");
            t = "-" + t.substr(dash.size());
            break;
        }
    }
    std::string value = t;
    if (!strictForm(t)) {
        const std::optional<double> v = ParseNumber(t);
        if (!v)
            return std::nullopt;
        const bool exponent = t.find_first_of("eE") != std::string::npos;
        std::string problem = (exponent ? "exponent in the " : "number form of the ") + what;
        switch (kind) {
        case ENumberKind::Count:
            // A count is not rounded: "3.0" gives "3", but "2.5" and "-1" are refused. The limit
            // of 9e18 lies below the largest long long, about 9.22e18, so the cast cannot
            // overflow.
            if (*v < 0.0 || *v != std::floor(*v) || *v > 9e18)
                return std::nullopt;
            value = std::to_string(static_cast<long long>(*v));
            break;
        case ENumberKind::Integer: {
            // Cuts towards zero and then holds the value within 32 bits: "40000.7" gives "40000"
            // and is noted as a fraction, "1e12" gives "2147483647" and is noted as out of range.
            // Both bounds are exact as doubles, so the comparisons below are too.
            const double clamped = std::clamp(std::trunc(*v), -2147483648.0, 2147483647.0);
            if (clamped != std::trunc(*v))
                problem = what + " beyond the integer range";
            else if (clamped != *v)
                problem = "fraction in the " + what;
            value = std::to_string(static_cast<long long>(clamped));
            break;
        }
        case ENumberKind::Real:
            value = FormatReal(*v);
            break;
        }
        notes.Add(line, problem, t, "read " + value);
    }
    // The blank is noted last in the code because its note shows the final value, yet it goes to
    // sink ahead of the gathered notes.
    if (Trim(raw) != raw)
        sink.Add(line, BlankPhrase(raw, what), std::string(found), "read " + value);
    sink.Append(notes);
    return value;
}

// Never refuses. Blanks at the ends go and those inside stay: " Bus 1" gives "Bus 1". A field of
// blanks gives "" with its own note, and an empty field passes without one.
std::string CTolerantConfig::ReadText(long long line, std::string_view raw, const std::string& what, CRepairList& sink) const
{
    std::string t = Trim(raw);
    if (t.empty() && !raw.empty())
        sink.Add(line, "blank " + what, std::string(raw), "read as empty");
    else if (t != raw)
        sink.Add(line, BlankPhrase(raw, what), std::string(raw), "read " + t);
    return t;
}

// Returns false, with fields untouched, when a surplus field holds something; the caller then cuts
// it off or gives up the line. True means there are at most keep fields, not exactly that many, so
// callers that need them all check the size too. With keep 3, "a,b,c, ," loses two fields.
bool CTolerantConfig::DropEmptyTail(std::vector<std::string_view>& fields, std::size_t keep, long long line,
                                    std::string_view text, CRepairList& sink)
{
    if (fields.size() <= keep)
        return true;
    for (std::size_t i = keep; i < fields.size(); ++i)
        if (!Trim(fields[i]).empty())
            return false;
    const std::size_t dropped = fields.size() - keep;
    sink.Add(line, dropped == 1 ? "empty field after the last" : std::to_string(dropped) + " empty fields after the last",
             std::string(text), "dropped");
    fields.resize(keep);
    return true;
}

// Fails only when there is no line at all, since surplus fields are cut off and an odd year still
// finds a form. Without a third field, m_extras.revision keeps the value Read gave it by assigning
// a fresh SConfigExtras.
bool CTolerantConfig::ReadIdLine()
{
    std::string line;
    long long n = 0;
    if (!NextLine(line, n))
        return false;
    std::vector<std::string_view> f = SplitFieldViews(line, kFieldLimit);
    CRepairList notes;
    if (!DropEmptyTail(f, 3, n, line, notes)) {
        notes.Add(n, "fields after the revision", line, "ignored");
        f.resize(3);
    }
    std::vector<std::string> out;
    out.push_back(ReadText(n, f[0], "station name", notes));
    if (f.size() > 1)
        out.push_back(ReadText(n, f[1], "recording device", notes));
    if (f.size() > 2) {
        std::string year = ReadText(n, f[2], "revision year", notes);
        if (year.empty()) {
            m_extras.revision = 1991;
        } else if (year == "1991" || year == "1999" || year == "2013") {
            m_extras.revision = TextToInt(year);
        } else {
            const int y = TextToInt(year);
            // A year between two known ones takes the older form: 1995 reads as 1991, 2001 as
            // 1999, and 2020 as 2013.
            m_extras.revision = y < 1999 ? 1991 : (y < 2013 ? 1999 : 2013);
            // The year stays as written: the strict steps read it by the same bounds.
            notes.Add(n, "not a revision year", year, "read in the " + std::to_string(m_extras.revision) + " form");
        }
        out.push_back(year);
    }
    m_repairs.Append(notes);
    m_out.push_back(Join(out));
    return true;
}

// The three numbers decide how the lines after them are divided, so a line that does not give all
// three ends the reading. The outputs are set only on success.
bool CTolerantConfig::ReadCountLine(long long& total, long long& analog, long long& digital)
{
    std::string line;
    long long n = 0;
    if (!NextLine(line, n))
        return false;
    std::vector<std::string_view> f = SplitFieldViews(line, kFieldLimit);
    CRepairList notes;
    if (!DropEmptyTail(f, 3, n, line, notes) || f.size() != 3) {
        m_out.push_back(line);
        return false;
    }
    // The letter after a count is kept as written; the number before it is what is read.
    auto count = [&](std::string_view field, const char* what, char letter, std::string& out) {
        // A letter of 0 means that none is expected. Otherwise the last non-blank character is cut
        // out if it matches in either case, and the blanks around it stay for ReadNumber to note:
        // "8 a" leaves "8 " as the core and comes out as "8a". coreText is declared outside the
        // branch because core still views it afterwards.
        std::string_view core = field;
        std::string coreText;
        std::string suffix;
        const std::size_t last = field.find_last_not_of(' ');
        if (letter != 0 && last != std::string_view::npos && std::toupper(static_cast<unsigned char>(field[last])) == letter) {
            suffix = std::string(1, field[last]);
            coreText = std::string(field.substr(0, last)) + std::string(field.substr(last + 1));
            core = coreText;
        }
        const std::optional<std::string> v = ReadNumber(n, field, core, what, ENumberKind::Count, IsDigitsOnly, notes);
        if (!v)
            return false;
        out = *v + suffix;
        return true;
    };
    std::string t;
    std::string a;
    std::string d;
    if (!count(f[0], "channel count", 0, t) || !count(f[1], "analog count", 'A', a) ||
        !count(f[2], "status count", 'D', d)) {
        m_out.push_back(line);
        return false;
    }
    total = TextToInt(t);
    // Cuts the letter off again: "8A" converts as "8". Without a letter find_first_not_of gives
    // npos and the whole text is taken.
    analog = TextToInt(a.substr(0, a.find_first_not_of("0123456789")));
    digital = TextToInt(d.substr(0, d.find_first_not_of("0123456789")));
    m_repairs.Append(notes);
    m_out.push_back(t + "," + a + "," + d);
    return true;
}

// total alone sets how many lines are taken: with 12, 8 and 3, eight are read as analog, three as
// status, and the twelfth is passed on as it is.
void CTolerantConfig::ReadChannelLines(long long total, long long analog, long long digital)
{
    std::string line;
    long long n = 0;
    // The count must be tested before NextLine is called, or the loop would swallow the line
    // frequency after the last channel.
    for (long long k = 0; k < total && NextLine(line, n); ++k) {
        if (k < analog)
            m_out.push_back(ReadAnalogLine(line, n));
        else if (k < analog + digital)
            m_out.push_back(ReadStatusLine(line, n));
        else
            m_out.push_back(line);
    }
}

// Gives the line with all its fields repaired, or the line as it came. A single number that cannot
// be read drops the repairs of the others along with their notes.
std::string CTolerantConfig::ReadAnalogLine(const std::string& line, long long n)
{
    struct Rule {
        const char* what;
        bool text;
        ENumberKind kind;
        StrictForm form;
    };
    // A rule's place is its field's place in the line, and a line of ten fields uses the first
    // ten. Text entries go to ReadText, so their kind is not used and their null form is never
    // called.
    static constexpr Rule kRules[13] = {
        {"channel number", false, ENumberKind::Integer, IsIntegerText},
        {"channel name", true, ENumberKind::Real, nullptr},
        {"phase", true, ENumberKind::Real, nullptr},
        {"circuit", true, ENumberKind::Real, nullptr},
        {"unit", true, ENumberKind::Real, nullptr},
        {"multiplier a", false, ENumberKind::Real, IsReadableReal},
        {"offset b", false, ENumberKind::Real, IsReadableReal},
        {"skew", false, ENumberKind::Real, IsReadableReal},
        {"minimum", false, ENumberKind::Integer, IsIntegerText},
        {"maximum", false, ENumberKind::Integer, IsIntegerText},
        {"primary factor", false, ENumberKind::Real, IsReadableReal},
        {"secondary factor", false, ENumberKind::Real, IsReadableReal},
        {"primary or secondary mark", true, ENumberKind::Real, nullptr},
    };
    std::vector<std::string_view> f = SplitFieldViews(line, kFieldLimit);
    CRepairList notes;
    // From 1999 on a line has 13 fields. Before that it has 10, unless 13 or more are there, which
    // are then read as the later form. With 11 or 12 fields in the older form, the surplus must be
    // empty or the line is passed on as it is.
    const std::size_t expected = m_extras.revision >= 1999 || f.size() >= 13 ? 13 : 10;
    // The second test catches lines with too few fields, which DropEmptyTail lets through.
    if (!DropEmptyTail(f, expected, n, line, notes) || f.size() != expected)
        return line;
    if (m_extras.revision < 1999 && expected == 13)
        notes.Add(n, "transformer factors in a line without a revision", line, "not read, as the 1991 form has none");
    std::vector<std::string> out(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
        const Rule& rule = kRules[i];
        if (rule.text) {
            out[i] = ReadText(n, f[i], rule.what, notes);
            continue;
        }
        const std::optional<std::string> v = ReadNumber(n, f[i], f[i], rule.what, rule.kind, rule.form, notes);
        if (!v)
            return line;
        out[i] = *v;
    }
    m_repairs.Append(notes);
    return Join(out);
}

// Gives five fields whatever the line had, or the line as it came: "5,Trip,0" becomes
// "5,Trip,,,0". Three fields are the fewest it takes.
std::string CTolerantConfig::ReadStatusLine(const std::string& line, long long n)
{
    std::vector<std::string_view> f = SplitFieldViews(line, kFieldLimit);
    CRepairList notes;
    if (!DropEmptyTail(f, 5, n, line, notes) || f.size() < 3)
        return line;
    std::vector<std::string> out(5);
    const std::optional<std::string> index = ReadNumber(n, f[0], f[0], "channel number", ENumberKind::Integer, IsIntegerText, notes);
    if (!index)
        return line;
    out[0] = *index;
    out[1] = ReadText(n, f[1], "channel name", notes);
    // Stays empty when the line has four fields, which then falls into the empty case below and is
    // read as 0 with its own note.
    std::string_view state;
    if (f.size() == 3) {
        // The 1991 form: number, name, normal state; the strict reading wants five fields in any revision.
        notes.Add(n, m_extras.revision >= 1999 ? "status line of three fields" : "status line of three fields (the 1991 form)",
                  line, "read as number, name, normal state");
        state = f[2];
    } else {
        out[2] = ReadText(n, f[2], "phase", notes);
        out[3] = ReadText(n, f[3], "circuit", notes);
        if (f.size() == 5)
            state = f[4];
    }
    const std::string y = Trim(state);
    if (y.empty()) {
        notes.Add(n, f.size() == 4 ? "status line of four fields, no normal state" : "empty normal state", line, "read 0");
        out[4] = "0";
    } else if (y == "0" || y == "1") {
        if (y != state)
            notes.Add(n, BlankPhrase(state, "normal state"), std::string(state), "read " + y);
        out[4] = y;
    } else {
        // Another normal state is not guessed at: the line goes on unchanged and the notes
        // gathered for it are dropped.
        return line;
    }
    m_repairs.Append(notes);
    return Join(out);
}

bool CTolerantConfig::ReadLineFreq()
{
    std::string line;
    long long n = 0;
    if (!NextLine(line, n))
        return false;
    CRepairList notes;
    // The whole line is taken as one field.
    const std::optional<std::string> v = ReadNumber(n, line, line, "line frequency", ENumberKind::Real, IsStrictLineFreq, notes);
    // A frequency of 0 says there is no cycle: the samples are shown, and nothing is analysed.
    if (v && !IsStrictLineFreq(*v) && IsDigitsAndPoints(*v) && TextToDouble(*v) == 0.0) {
        m_repairs.Append(notes);
        m_repairs.Add(n, "line frequency 0", Trim(line), "read without analysis, as there is no cycle");
        m_out.push_back("0");
        return true;
    }
    // Tested again because ReadNumber also returns values the strict form refuses: "0.5" is a
    // number, but its whole part is 0. An empty line comes back as it was and ends here too.
    if (!v || !IsStrictLineFreq(*v)) {
        m_out.push_back(line);
        return false;
    }
    m_repairs.Append(notes);
    m_out.push_back(*v);
    return true;
}

// Reads the given number of rate lines from the cursor on. The rate of the first and the sample
// number of the last are handed back, so that the caller can write one line for them all, while
// each line's pair goes to m_extras.rates. failed is set when a line was there but could not be
// read, and stays empty when the text ran out. After a failure, rates and notes may hold the lines
// read before it.
bool CTolerantConfig::ReadRateBlock(int lines, CRepairList& notes, std::string& firstRate, std::string& lastSample,
                                    std::optional<std::string>& failed)
{
    std::string line;
    long long n = 0;
    for (int k = 0; k < lines; ++k) {
        if (!NextLine(line, n))
            return false;
        std::vector<std::string_view> f = SplitFieldViews(line, kFieldLimit);
        if (!DropEmptyTail(f, 2, n, line, notes)) {
            notes.Add(n, "fields after the last sample number", line, "ignored");
            f.resize(2);
        }
        const std::optional<std::string> rate = ReadNumber(n, f[0], f[0], "sampling rate", ENumberKind::Real, IsStrictRate, notes);
        // A line without a second field counts as unreadable; the size is asked first so that f[1]
        // is not touched when it does not exist.
        const std::optional<std::string> last = f.size() < 2 ? std::nullopt
                                                             : ReadNumber(n, f[1], f[1], "last sample number", ENumberKind::Integer, IsPlainDecimal, notes);
        if (!rate || !last) {
            failed = line;
            return false;
        }
        if (k == 0)
            firstRate = *rate;
        lastSample = *last;
        m_extras.rates.push_back(SSampleRate{TextToDouble(*rate), TextToInt64(*last)});
    }
    return true;
}

// Reads the count line and the rate lines after it, and writes them as the count and a single rate
// line. The count is checked against the lines really there by trying to read that many and, if
// this fails, going back to read one.
bool CTolerantConfig::ReadRates()
{
    std::string line;
    long long n = 0;
    if (!NextLine(line, n))
        return false;
    CRepairList notes;
    const std::optional<std::string> count = ReadNumber(n, line, line, "rate count", ENumberKind::Count, AllButLastDigits, notes);
    if (!count) {
        m_out.push_back(line);
        return false;
    }
    const long long countLine = n;
    m_extras.rateCountLine = n;
    const std::string countFound = Trim(line);
    m_extras.rateCount = TextToInt(*count);
    // The cursor and the line number belong together: both are kept here and both restored for a
    // second try, or later notes would name the wrong lines.
    const std::size_t mark = m_pos;
    const long long markNumber = m_nextNumber;
    CRepairList blockNotes;
    std::string firstRate;
    std::string lastSample;
    std::optional<std::string> failed;
    // A count of 0 is still followed by a rate line, so at least one is read; m_extras.rateCount
    // keeps the 0.
    bool read = ReadRateBlock(std::max(m_extras.rateCount, 1), blockNotes, firstRate, lastSample, failed);
    // With a count of 3 but one rate line, the second pass meets a time stamp such as
    // "01/02/2020,10:00:00", whose second field is no number, and the block fails.
    if (!read && m_extras.rateCount > 1) {
        // Not so many rate lines: read one where the strict form has it, as the strict steps would.
        notes.Add(countLine, std::to_string(m_extras.rateCount) + " sampling rates but not as many rate lines", countFound,
                  "read one rate line");
        m_pos = mark;
        m_nextNumber = markNumber;
        // What the first try left must go, or its rates would stand in the list twice and its
        // notes would describe lines now read as something else.
        m_extras.rates.clear();
        blockNotes.Clear();
        failed.reset();
        read = ReadRateBlock(1, blockNotes, firstRate, lastSample, failed);
    } else if (read && m_extras.rateCount > 1) {
        const std::string each = FormatReal(m_extras.rates.front().rate);
        blockNotes.Add(countLine, std::to_string(m_extras.rateCount) + " sampling rates", countFound,
                       m_extras.HasRateChanges()
                           ? "every rate kept, each sample timed and analysed at its own rate; the first " + each + " Hz"
                           : "all " + each + " Hz, read as one rate up to sample " + lastSample);
    }
    // On failure the count still goes out, followed by the line that could not be read if there
    // was one, and neither list of notes is appended.
    m_out.push_back(*count);
    if (!read) {
        if (failed)
            m_out.push_back(*failed);
        return false;
    }
    m_repairs.Append(notes);
    m_repairs.Append(blockNotes);
    // "4000,1200" followed by "1000,1800" goes out as "4000,1800"; the separate rates are found in
    // m_extras.rates.
    m_out.push_back(firstRate + "," + lastSample);
    return true;
}

// Does not judge the date or time: it cuts the blanks around the parts between '/', ',' and ':',
// so "01/ 2/2020, 10:00:00" becomes "01/2/2020,10:00:00". Blanks inside a part stay. It fails only
// when there is no line.
bool CTolerantConfig::ReadTimeStamp(const char* what)
{
    std::string line;
    long long n = 0;
    if (!NextLine(line, n))
        return false;
    std::string out;
    std::string part;
    // The added comma closes the last part in the same way as the others. It is taken off again
    // after the loop, where out holds at least that one character.
    for (const char c : line + ',') {
        if (c == '/' || c == ',' || c == ':') {
            out += Trim(part);
            out += c;
            part.clear();
        } else {
            part += c;
        }
    }
    out.pop_back();
    if (out != line)
        m_repairs.Add(n, std::string("blanks in the ") + what, line, "read " + out);
    m_out.push_back(out);
    return true;
}

// Finds the type regardless of case and blanks at the ends, and ends the reading when it is
// unknown. " float32" sets Float32 in m_extras, writes "BINARY" and leaves three notes: the blank,
// the small letters and the type itself.
bool CTolerantConfig::ReadFileType()
{
    std::string line;
    long long n = 0;
    if (!NextLine(line, n))
        return false;
    const std::string t = Trim(line);
    std::string upper = t;
    // The character is taken as unsigned because toupper is not defined for negative values, which
    // bytes from 0x80 up would be where char is signed.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static constexpr std::pair<const char*, EDataType> kTypes[] = {
        {"ASCII", EDataType::Ascii}, {"BINARY", EDataType::Binary}, {"BINARY32", EDataType::Binary32}, {"FLOAT32", EDataType::Float32}};
    const auto known = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const auto& k) { return upper == k.first; });
    if (known == std::end(kTypes)) {
        m_out.push_back(line);
        return false;
    }
    m_extras.dataType = known->second;
    if (t != line)
        m_repairs.Add(n, BlankPhrase(line, "data type"), line, "read " + upper);
    if (t != upper)
        m_repairs.Add(n, "data type not in capitals", t, "read " + upper);
    // The strict form knows two types; the width of the binary values is kept aside.
    m_out.push_back(known->second == EDataType::Ascii ? "ASCII" : "BINARY");
    if (known->second == EDataType::Binary32)
        m_repairs.Add(n, "data type the strict reading does not know", upper, "read as 32-bit integers");
    else if (known->second == EDataType::Float32)
        m_repairs.Add(n, "data type the strict reading does not know", upper, "read as 32-bit floating-point numbers");
    return true;
}

// Returns nothing, as the reading does not depend on this line: when it is missing or unreadable,
// m_extras.timeMult keeps its initial value.
void CTolerantConfig::ReadTimeMult()
{
    std::string line;
    long long n = 0;
    if (!NextLine(line, n))
        return;
    // The form before 1999 has no multiplier, so whatever stands here is passed on without being
    // read.
    if (m_extras.revision < 1999) {
        m_out.push_back(line);
        return;
    }
    CRepairList notes;
    std::vector<std::string_view> f = SplitFieldViews(line, kFieldLimit);
    if (!DropEmptyTail(f, 1, n, line, notes)) {
        m_out.push_back(line);
        return;
    }
    const std::optional<std::string> v = ReadNumber(n, f[0], f[0], "time multiplier", ENumberKind::Real, IsPlainDecimal, notes);
    // The second test stops numbers that ReadNumber can read but the strict form cannot take, such
    // as "-1".
    if (!v || !IsPlainDecimal(*v)) {
        m_out.push_back(line);
        return;
    }
    m_repairs.Append(notes);
    m_extras.timeMult = TextToDouble(*v);
    m_out.push_back(*v);
}

// Reads the time codes and then the time quality, both optional. Nothing is refused here: a value
// that does not fit is noted and kept as text. An empty first line ends the step before the second
// is looked for.
void CTolerantConfig::Read2013Lines()
{
    std::string line;
    long long n = 0;
    // Not required: an empty line, like the one after a final line feed, is no time code.
    if (!NextLine(line, n) || Trim(line).empty())
        return;
    std::vector<std::string_view> f = SplitFieldViews(line, 3);
    CRepairList notes;
    const std::string timeCode = ReadText(n, f[0], "time code", notes);
    const std::string localCode = f.size() > 1 ? ReadText(n, f[1], "local time code", notes) : "";
    m_extras.timeCode = timeCode;
    m_extras.localCode = localCode;
    // An offset that does not parse leaves these empty while the text stays beside them in
    // timeCode and localCode.
    m_extras.timeCodeMinutes = ParseTimeOffset(timeCode);
    m_extras.localCodeMinutes = ParseTimeOffset(localCode);
    // "x" says there is no local time; anything else that does not read is kept as text.
    if (!m_extras.timeCodeMinutes)
        notes.Add(n, "time code not an offset", timeCode, "kept as text, not needed");
    if (!m_extras.localCodeMinutes && localCode != "x" && localCode != "X")
        notes.Add(n, "local time code not an offset", localCode, "kept as text, not needed");
    m_repairs.Append(notes);
    m_out.push_back(timeCode + "," + localCode);

    if (!NextLine(line, n) || Trim(line).empty())
        return;
    // The earlier fields were views into line, which NextLine has since overwritten, so they must
    // be split anew. The notes are cleared because those of the first line have already been
    // appended.
    f = SplitFieldViews(line, 3);
    notes.Clear();
    const std::string quality = ReadText(n, f[0], "time quality", notes);
    const std::string leap = f.size() > 1 ? ReadText(n, f[1], "leap second", notes) : "";
    m_extras.timeQuality = quality;
    // Four hexadecimal digits give at most 65535, which fits an int. "B" reads as 11 without a
    // note, and "0B" as 11 with one.
    if (!quality.empty() && quality.size() <= 4 && quality.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
        m_extras.timeQualityValue = static_cast<int>(std::strtol(quality.c_str(), nullptr, 16));
        if (quality.size() != 1)
            notes.Add(n, "time quality of more than one digit", quality, "read " + std::to_string(*m_extras.timeQualityValue));
    } else {
        notes.Add(n, "time quality not a hexadecimal digit", quality, "kept as text, not needed");
    }
    // Exactly one character from 0 to 3 sets the value. Anything else, an empty or absent field
    // included, leaves leapSecond as it was and is noted.
    if (leap.size() == 1 && leap[0] >= '0' && leap[0] <= '3')
        m_extras.leapSecond = leap[0] - '0';
    else
        notes.Add(n, "leap second mark not 0 to 3", leap, "kept as text, not needed");
    m_repairs.Append(notes);
    m_out.push_back(quality + "," + leap);
}
