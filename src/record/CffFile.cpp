/*
 * Cuts a single-file COMTRADE record held in memory into its CFG, INF, HDR and DAT sections and
 * notes deviations as repairs. Split walks the bytes line by line; ParseSectionLine recognises a
 * section line and describes what follows it, and TakeSection copies the bytes up to the next one
 * into the members. DAT content is copied as it is or, when marked base64, goes through
 * DecodeBase64Lines.
 */
#include "record/CffFile.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return "";
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// -1 for a byte that is not in the base64 alphabet.
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Appends the bytes of one base64 text (padding optional); false when it is not base64.
bool AppendBase64(std::string_view text, std::vector<char>& out)
{
    // Each character adds 6 bits and a byte leaves as soon as 8 are there. For "TWFu" the values
    // are 19, 22, 5 and 46: after the second, 12 bits hold 1238, and 1238 >> 4 is 77, the byte
    // 'M', while 4 bits wait for the next character.
    unsigned buffer = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = Base64Value(c);
        // Padding ends the text, so a data character after '=' is refused like a foreign one.
        // Bytes already appended stay in out; the caller clears them.
        if (v < 0 || padding > 0)
            return false;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFFu));
        }
    }
    // Bits left over are dropped: "TQ==" gives 12 bits, one byte and 4 spare ones.
    return padding <= 2;
}

}  // namespace

// The sections are copied, so the caller's buffer may go afterwards. It must not be memory this
// object owns, such as Cfg(), because the members are reset before the first byte is read.
bool CCffFile::Split(const char* data, std::size_t length)
{
    *this = CCffFile{};
    const char* p = data;
    const char* const end = data + length;
    if (std::string_view(data, length).substr(0, kBom.size()) == kBom) {
        m_repairs.Add(1, "byte-order mark before the first line", "EF BB BF", "dropped");
        p += kBom.size();
    }
    Section current;
    bool inSection = false;
    const char* sectionStart = p;
    long long sectionLine = 1;
    long long lineNo = 1;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = nl == nullptr ? end : nl;
        const char* next = nl == nullptr ? end : nl + 1;
        std::string line(p, lineEnd);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Section found;
        if (!ParseSectionLine(line, lineNo, found)) {
            p = next;
            ++lineNo;
            continue;
        }
        // A section ends where the next section line begins, so its text keeps its last line end.
        // Lines before the first section line go nowhere.
        if (inSection)
            TakeSection(current, sectionStart, p, sectionLine);
        current = found;
        inSection = true;
        sectionStart = next;
        sectionLine = lineNo + 1;
        p = next;
        ++lineNo;
        // A counted binary section is its bytes, whatever they hold; the next section follows them.
        if (current.kind == "DAT" && current.byteCount >= 0 && !current.base64) {
            // The count is limited to what is left, so one that runs past the end takes the rest
            // of the file.
            const std::size_t left = static_cast<std::size_t>(end - sectionStart);
            const std::size_t take = std::min(left, static_cast<std::size_t>(current.byteCount));
            if (take < static_cast<std::size_t>(current.byteCount))
                m_repairs.Add(sectionLine - 1, "data section shorter than its byte count",
                              std::to_string(current.byteCount), "read the " + std::to_string(take) + " bytes there are");
            TakeSection(current, sectionStart, sectionStart + take, sectionLine);
            inSection = false;
            p = sectionStart + take;
            // The line end after the bytes belongs to no section.
            if (p < end && *p == '\r')
                ++p;
            if (p < end && *p == '\n')
                ++p;
            lineNo = sectionLine + std::count(sectionStart, p, '\n');
        }
    }
    if (inSection)
        TakeSection(current, sectionStart, end, sectionLine);
    return m_bHasCfg;
}

bool CCffFile::ParseSectionLine(const std::string& line, long long number, Section& section)
{
    // "--- file type: KIND [detail] ---", found with fewer or more dashes or without the colon.
    const std::string t = TrimBlanks(line);
    const std::size_t lead = t.find_first_not_of('-');
    if (lead == std::string::npos || lead < 2)
        return false;
    // In "--- file type: CFG ---", 22 characters long, lead is 3 and tail is 18, the blank before
    // the closing dashes, so trailing is 22 - 1 - 18 = 3.
    const std::size_t tail = t.find_last_not_of('-');
    const std::size_t trailing = t.size() - 1 - tail;
    if (trailing < 2)
        return false;
    std::string inner = TrimBlanks(std::string_view(t).substr(lead, tail + 1 - lead));
    const std::string upper = Upper(inner);
    if (upper.compare(0, 9, "FILE TYPE") != 0)
        return false;
    std::string rest = TrimBlanks(std::string_view(inner).substr(9));
    bool colon = !rest.empty() && rest.front() == ':';
    if (colon)
        rest = TrimBlanks(std::string_view(rest).substr(1));
    std::string kind = Upper(rest.substr(0, 3));
    if (kind != "CFG" && kind != "INF" && kind != "HDR" && kind != "DAT")
        return false;
    // The kind must end here: "DATA" is refused, "DAT BINARY" passes.
    if (rest.size() > 3 && rest[3] != ' ' && rest[3] != ':')
        return false;
    if (lead != 3 || trailing != 3)
        m_repairs.Add(number, "section line with other than three dashes", line, "read as the " + kind + " section");
    if (!colon)
        m_repairs.Add(number, "section line without a colon", line, "read as the " + kind + " section");
    section = Section{};
    section.kind = kind;
    if (kind != "DAT")
        return true;
    // "ASCII", "BINARY: 12345", "FLOAT32: 4214", "BINARY base64"
    std::string detail = Upper(TrimBlanks(std::string_view(rest).substr(3)));
    const std::size_t base = detail.find("BASE64");
    if (base != std::string::npos) {
        section.base64 = true;
        detail.erase(base);
        detail = TrimBlanks(detail);
    }
    // "BINARY: 12345" gives the type BINARY and the count 12345; without a colon c is npos and
    // substr takes the whole detail as the type.
    const std::size_t c = detail.find(':');
    section.dataType = TrimBlanks(std::string_view(detail).substr(0, c));
    if (c != std::string::npos) {
        const std::string count = TrimBlanks(std::string_view(detail).substr(c + 1));
        // A sign or an inner blank fails the digit test; byteCount then stays -1, which makes
        // Split look for the next section line instead of counting bytes.
        if (!count.empty() && count.find_first_not_of("0123456789") == std::string::npos)
            section.byteCount = TextToInt64(count);
        else
            m_repairs.Add(number, "byte count not a number", count, "read up to the next section or the end");
    } else if (section.dataType != "ASCII" && !section.base64) {
        m_repairs.Add(number, "binary data section without a byte count", line, "read up to the next section or the end");
    }
    return true;
}

void CCffFile::TakeSection(const Section& section, const char* begin, const char* end, long long firstLine)
{
    // INF has no flag and counts as taken once it holds text, so an empty one does not shut out a
    // later one; the other kinds are taken once even when empty.
    const bool first = (section.kind == "CFG" && !m_bHasCfg) || (section.kind == "INF" && m_strInf.empty()) ||
                       (section.kind == "HDR" && !m_bHasHdr) || (section.kind == "DAT" && !m_bHasDat);
    if (!first) {
        m_repairs.Add(firstLine - 1, "second " + section.kind + " section", section.kind, "ignored");
        return;
    }
    if (section.kind == "CFG") {
        m_strCfg.assign(begin, end);
        m_bHasCfg = true;
        m_nCfgFirstLine = firstLine;
    } else if (section.kind == "INF") {
        m_strInf.assign(begin, end);
    } else if (section.kind == "HDR") {
        m_strHdr.assign(begin, end);
        m_bHasHdr = true;
    } else {
        m_bHasDat = true;
        m_strDatType = section.dataType;
        m_bDatBase64 = section.base64;
        if (section.base64)
            DecodeBase64Lines(begin, end, firstLine);
        else
            m_dat.assign(begin, end);
    }
}

// Each line is decoded on its own, so leftover bits and padding do not carry into the next one;
// the decoded bytes are joined in m_dat.
void CCffFile::DecodeBase64Lines(const char* begin, const char* end, long long firstLine)
{
    // One record a line, as the file writes it; quotes around a line are no part of the data.
    bool quoted = false;
    long long lineNo = firstLine;
    for (const char* p = begin; p < end; ++lineNo) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = nl == nullptr ? end : nl;
        std::string line = TrimBlanks(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        p = nl == nullptr ? end : nl + 1;
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
            line = line.substr(1, line.size() - 2);
            if (!quoted)
                m_repairs.Add(lineNo, "base64 line in quotes", line, "quotes dropped on every line");
            quoted = true;
        }
        if (line.empty())
            continue;
        // One bad line voids the section, bytes of earlier lines included. m_bHasDat stays true,
        // so HasDat with IsDatReadable false means present but not decodable.
        if (!AppendBase64(line, m_dat)) {
            m_repairs.Add(lineNo, "not base64", line, "the data section is not read");
            m_bDatReadable = false;
            m_dat.clear();
            return;
        }
    }
}
