#pragma once

#include "record/ConfigExtras.h"
#include "record/RepairList.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A lenient reading of configuration text of the 1991, 1999 and 2013 revisions. It gives the lines
// rewritten into the form the strict parse steps of CComtradeAssay accept, every repair made on the
// way, and what that form cannot hold (SConfigExtras). A field it cannot read is left as it was
// found, so that the strict steps fail on it with their own code; nothing is assumed where the file
// says nothing.
class CTolerantConfig {
public:
    // firstLine: the number, in the file the bytes came from, of their first line (a single-file
    // record's configuration section starts further down). encoding: the texts' iconv name, "" to find
    // it from these bytes alone.
    void Read(const char* data, std::size_t length, long long firstLine = 1, const std::string& encoding = "");

    const std::vector<std::string>& Lines() const { return m_out; }
    const CRepairList& Repairs() const { return m_repairs; }
    const SConfigExtras& Extras() const { return m_extras; }

private:
    enum class ENumberKind { Count, Integer, Real };
    using StrictForm = bool (*)(std::string_view);

    // The next line of the text with its number, or false at the end.
    bool NextLine(std::string& line, long long& number);
    void NoteEncoding(bool ascii);
    void NoteUndecodable();
    std::string DropControlBytes(std::string line, long long number);

    bool ReadIdLine();
    bool ReadCountLine(long long& total, long long& analog, long long& digital);
    void ReadChannelLines(long long total, long long analog, long long digital);
    std::string ReadAnalogLine(const std::string& line, long long number);
    std::string ReadStatusLine(const std::string& line, long long number);
    bool ReadLineFreq();
    bool ReadRates();
    // lines rate lines into the extras; false at a line that does not read (then in failed) or at the end.
    bool ReadRateBlock(int lines, CRepairList& notes, std::string& firstRate, std::string& lastSample,
                       std::optional<std::string>& failed);
    bool ReadTimeStamp(const char* what);
    bool ReadFileType();
    void ReadTimeMult();
    void Read2013Lines();

    // The field in the form the strict step reads, or nothing when it does not read as a number;
    // repairs go to sink. found is what a repair shows (the field with its count letter).
    std::optional<std::string> ReadNumber(long long line, std::string_view found, std::string_view raw,
                                          const std::string& what, ENumberKind kind, StrictForm strictForm,
                                          CRepairList& sink) const;
    std::string ReadText(long long line, std::string_view raw, const std::string& what, CRepairList& sink) const;
    // Drops empty fields past the first keep ones; false when a dropped one was not empty.
    static bool DropEmptyTail(std::vector<std::string_view>& fields, std::size_t keep, long long line,
                              std::string_view text, CRepairList& sink);

    std::string m_text;     // the whole text as UTF-8
    std::size_t m_pos = 0;  // start of the next line in m_text; past its end when none is left
    long long m_nextNumber = 1;
    std::vector<std::string> m_out;
    CRepairList m_repairs;
    SConfigExtras m_extras;
};
