// Record-level parse steps of the configuration file.
#include "record/ComtradeAssay.h"

#include "platform/NumberText.h"
#include "platform/FieldText.h"
#include "record/TextDecoder.h"
#include "record/TextEncoding.h"

#include <algorithm>
#include <cmath>

// Reads the whole configuration into m_pCfgBuf, settles the text encoding with the help of the
// header, splits the bytes into lines and hands them to ParseLines. The order matters: the
// encoding is chosen from both buffers, and the lines must exist before the first step asks for
// one. Returns 0 or the code of the first failure.
int CComtradeAssay::LoadConfig(CFile& cfg)
{
    m_strFileName = cfg.GetFileName();
    m_loadFailure.Clear();
    if (cfg.GetLength() == 0)
        return NoteFailure(1, 0, "empty");
    // A failed read drops whatever arrived, so it ends as an empty file with code 1 and a part of
    // the text is never parsed.
    if (!cfg.ReadAll(m_pCfgBuf))
        m_pCfgBuf.clear();
    m_nCfgLen = static_cast<int>(m_pCfgBuf.size());
    if (m_nCfgLen == 0)
        return NoteFailure(1, 0, "empty");
    // The header's text shares the configuration's encoding, and helps to find it.
    ReadHeaderFile(cfg);
    // Kept as a member because DecodeText names it in the repair notes.
    m_strEncoding = ChooseEncoding();
    m_saLines = CConfigLines(m_pCfgBuf.data(), m_pCfgBuf.size());
    // Pure ASCII text needs no second set of lines: m_saTextLines is not filled and TextLine falls
    // back to Line.
    if (!CTextEncoding::IsAscii(m_pCfgBuf.data(), m_pCfgBuf.size()))
        m_saTextLines = CConfigLines(m_pCfgBuf.data(), m_pCfgBuf.size(), true);
    return ParseLines(m_strEncoding);
}

int CComtradeAssay::ParseConfigLines(std::vector<std::string> lines)
{
    // Only m_saLines is filled here, so with no text lines left over TextLine gives these same
    // lines.
    m_saLines = CConfigLines(lines);
    lines = {};
    // The tolerant reading gives its lines decoded already.
    return ParseLines(CTextEncoding::kUtf8);
}

std::string CComtradeAssay::ChooseEncoding() const
{
    // An explicit choice wins over any test of the bytes. Next comes UTF-8, if configuration and
    // header are both valid in it, which plain ASCII also is. Only then is the encoding detected
    // from the two texts together.
    if (!m_strEncodingChoice.empty())
        return m_strEncodingChoice;
    // A length of 0 or less means no header. The upper bound keeps the reads below within the
    // buffer, and m_nHdrLen itself leaves out the closing null that ReadHeaderFile adds.
    const std::size_t header = m_nHdrLen <= 0 ? 0 : std::min(static_cast<std::size_t>(m_nHdrLen), m_pHdrText.size());
    if (CTextEncoding::IsValidUtf8(m_pCfgBuf.data(), m_pCfgBuf.size()) && CTextEncoding::IsValidUtf8(m_pHdrText.data(), header))
        return CTextEncoding::kUtf8;
    std::string text(m_pCfgBuf.begin(), m_pCfgBuf.end());
    // Keeps the last bytes of the configuration and the first of the header from being taken
    // together as one character.
    text += '\n';
    text.append(m_pHdrText.data(), header);
    return CTextEncoding::Detect(text);
}

// Decodes one text field and never fails: bytes that do not fit the encoding are counted and noted
// as a repair, and the text is returned all the same. Without a decoder, which exists only during
// ParseLines, the bytes pass through unchanged.
std::string CComtradeAssay::DecodeText(long long n, std::string_view bytes, const char* field, const std::string& channel)
{
    std::size_t undecodable = 0;
    std::string text = m_pTextDecoder ? m_pTextDecoder->Decode(bytes, undecodable) : std::string(bytes);
    // The note reads like "2 bytes not in UTF-8 in the name of analog channel 3"; the last part is
    // left out for fields that belong to no channel.
    if (undecodable > 0)
        m_textRepairs.Add(n, std::to_string(undecodable) + (undecodable == 1 ? " byte" : " bytes") + " not in " +
                                 CTextEncoding::DisplayName(m_strEncoding.empty() ? CTextEncoding::kUtf8 : m_strEncoding) +
                                 " in the " + field + (channel.empty() ? "" : " of " + channel),
                          text, "read as U+FFFD");
    return text;
}

std::optional<std::string_view> CComtradeAssay::TextLine(long long n) const
{
    if (m_saTextLines.empty())
        return Line(n);
    if (n < 1 || n > static_cast<long long>(m_saTextLines.size()))
        return std::nullopt;
    return m_saTextLines[static_cast<size_t>(n - 1)];
}

int CComtradeAssay::ParseLines(const std::string& linesEncoding)
{
    m_loadFailure.Clear();
    m_textRepairs.Clear();
    // Made afresh for each parse, as the two callers pass different encodings: the chosen one for
    // file bytes, UTF-8 for lines already decoded.
    m_pTextDecoder = std::make_unique<CTextDecoder>(linesEncoding);

    using Step = int (CComtradeAssay::*)();
    // The order carries the dependencies, not the order of lines in the file. The revision and
    // counts come first since they fix the form and place of later lines; frequency and rate
    // precede the trigger position and the channels' windows. The channel lines, though near the
    // top of the file, come late.
    static constexpr Step kSteps[] = {
        &CComtradeAssay::ParseIdLine,      &CComtradeAssay::ParseCountLine,   &CComtradeAssay::ParseLineFreq,
        &CComtradeAssay::ParseRateCount,   &CComtradeAssay::ParseSampleRate,  &CComtradeAssay::ParseTimeLines,
        &CComtradeAssay::ParseFileType,    &CComtradeAssay::ParseTimeMult,    &CComtradeAssay::ParseAnalogLines,
        &CComtradeAssay::ParseDigitalLines, &CComtradeAssay::AddTriggerGroup, &CComtradeAssay::ColourChannels,
    };
    int code = 0;
    // The first code other than 0 stops the run, so no step works on values an earlier one failed
    // to set.
    for (const Step step : kSteps) {
        code = (this->*step)();
        if (code != 0)
            break;
    }
    // Nothing reads the lines after the parse, and views must not outlive the buffer.
    m_saLines.clear();
    m_saTextLines.clear();
    m_pTextDecoder.reset();
    return code;
}

// Records where and why the parse stopped and hands the code back, so a step can fail in one
// return. It looks the line up itself, so it has to run before ParseLines clears the lines.
int CComtradeAssay::NoteFailure(int code, long long n, std::string field)
{
    m_loadFailure.m_nCode = code;
    m_loadFailure.SetPlace(CLoadError::EFile::Config, n, Line(n), std::move(field));
    return code;
}

int CComtradeAssay::ParseIdLine()
{
    const std::optional<std::string_view> line = Line(1);
    if (!line)
        return NoteFailure(2, 1, "station name, recording device, revision");
    const std::vector<std::string_view> fields = SplitFieldViews(*line, 3);
    const std::vector<std::string_view> texts = SplitFieldViews(*TextLine(1), 3);
    m_strStationName = texts.size() > 0 ? DecodeText(1, texts[0], "station name") : "";
    m_strRecDevId = texts.size() > 1 ? DecodeText(1, texts[1], "recording device") : "";
    // The revision is taken undecoded, because it is compared and converted as plain text. Missing
    // fields are allowed here; only a missing line fails.
    m_strRevYear = fields.size() > 2 ? std::string(fields[2]) : "";
    if (m_strRevYear.empty())
        m_strRevYear = "1991";
    return 0;
}

namespace {

// Removes the letter expected last ("12A" gives "12") when the field holds it anywhere.
std::string DropCountLetter(std::string_view view, char lower, char upper)
{
    std::string field(view);
    // The last character goes whatever it is: "12A" gives "12", while "A12" gives "A1", which the
    // digit test of the caller then refuses. A field without the letter is left whole.
    if (field.find(lower) != std::string::npos || field.find(upper) != std::string::npos)
        field.pop_back();
    return field;
}

bool AllButLast(std::string_view text, bool (*check)(std::string_view))
{
    // The empty test also keeps size() - 1 from wrapping round. The last character is not looked
    // at: "50x" passes, "5x0" does not.
    return text.empty() || check(text.substr(0, text.size() - 1));
}

}  // namespace

int CComtradeAssay::ParseCountLine()
{
    const std::optional<std::string_view> line = Line(2);
    if (!line)
        return NoteFailure(3, 2, "channel counts");
    // A fourth field is enough to reject the line.
    const std::vector<std::string_view> fields = SplitFieldViews(*line, 4);
    if (fields.size() != 3)
        return NoteFailure(5, 2, std::to_string(fields.size()) + (fields.size() > 3 ? " or more" : "") + " fields");
    if (!IsDigitsOnly(fields[0]))
        return NoteFailure(6, 2, "total channel count '" + std::string(fields[0]) + "'");
    const std::string analog = DropCountLetter(fields[1], 'a', 'A');
    if (!IsDigitsOnly(analog))
        return NoteFailure(7, 2, "analog channel count '" + std::string(fields[1]) + "'");
    const std::string digital = DropCountLetter(fields[2], 'd', 'D');
    if (!IsDigitsOnly(digital))
        return NoteFailure(8, 2, "status channel count '" + std::string(fields[2]) + "'");
    // Stored only once all three fields have passed. The total places the lines from the line
    // frequency on, the other two place the channel lines.
    m_nTotalCh = TextToInt(fields[0]);
    m_nAnalogCh = TextToInt(analog);
    m_nDigitalCh = TextToInt(digital);
    return 0;
}

int CComtradeAssay::ParseLineFreq()
{
    const long long n = static_cast<long long>(m_nTotalCh) + 3;
    const std::optional<std::string_view> line = Line(n);
    if (!line || !AllButLast(*line, IsDigitsAndPoints))
        return NoteFailure(18, n, "line frequency");
    m_nLineFreq = TextToInt(*line);
    // Every per-cycle quantity divides by the line frequency; the tolerant reading shows a record
    // without one, unanalysed.
    if (m_nLineFreq < 0 || (m_nLineFreq == 0 && !m_bTolerantData))
        return NoteFailure(18, n, "line frequency below 1");
    return 0;
}

int CComtradeAssay::ParseRateCount()
{
    const long long n = static_cast<long long>(m_nTotalCh) + 4;
    const std::optional<std::string_view> line = Line(n);
    if (!line || !AllButLast(*line, IsDigitsOnly))
        return NoteFailure(19, n, "number of sampling rates");
    // The count is only stored. The later steps use fixed offsets that leave room for one rate
    // line, so it does not shift them.
    m_nRates = TextToInt(*line);
    return 0;
}

int CComtradeAssay::ParseSampleRate()
{
    const long long n = static_cast<long long>(m_nTotalCh) + 5;
    const std::optional<std::string_view> line = Line(n);
    if (!line)
        return NoteFailure(20, n, "sampling rate");
    // Only the rate and the end sample are read.
    std::vector<std::string> fields;
    for (const std::string_view field : SplitFieldViews(*line, 2))
        fields.push_back(StripSpaces(field, StripMode::All));
    m_dSampRate = TextToDouble(fields[0]);
    // A rate of 0 passes only if the field is written as a number; other text that converts to 0
    // is refused. A rate other than 0 is taken without looking at its characters.
    if (m_dSampRate == 0.0 && !IsDigitsAndPoints(fields[0]))
        return NoteFailure(20, n, "sampling rate (field 1)");
    if (fields.size() < 2)
        return NoteFailure(20, n, "no last sample number (field 2)");
    if (!IsDigitsAndPoints(fields[1]))
        return NoteFailure(21, n, "last sample number (field 2)");
    m_nEndSamp = TextToInt(fields[1]);
    // Rounded down: 1000 Hz at 50 Hz gives 20 samples a cycle and 20 / 2 - 1 = 9 harmonics, 4800
    // Hz gives 96 and the cap of 15. Without a line frequency the results are 0 and -1, which
    // PrepareAnalysis takes as nothing to analyse.
    m_nSamplesPerCycle = m_nLineFreq > 0 ? TruncToInt(m_dSampRate / m_nLineFreq) : 0;
    m_nMaxHarmonic = m_nSamplesPerCycle / 2 - 1;
    if (m_nMaxHarmonic > 15)
        m_nMaxHarmonic = 15;
    return 0;
}

namespace {

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

// Parses the times of the first sample and of the trigger, then places the trigger in samples. The
// rate used is whole samples per cycle times line frequency: 4810 Hz at 50 Hz gives 96 a cycle and
// so 4800 Hz.
int CComtradeAssay::ParseTimeLines()
{
    const std::optional<std::string_view> first = Line(static_cast<long long>(m_nTotalCh) + 6);
    if (!first)
        return NoteFailure(22, static_cast<long long>(m_nTotalCh) + 6, "time of the first sample");
    m_tmFirst.Parse(std::string(*first));
    const std::size_t point = first->rfind('.');
    std::size_t digits = 0;
    // Counts the digits behind the last point, stopping at the first other character or the end.
    // "45.123456" gives 6 and does not count as nanoseconds; "45.123456789" gives 9 and does.
    while (point != std::string_view::npos && point + 1 + digits < first->size() && IsAsciiDigit((*first)[point + 1 + digits]))
        ++digits;
    const bool nanoTimes = digits > 6;
    // Long fractions alone are not enough: the revision, from the id line or from m_configExtras,
    // must also be 2013 or later.
    m_bNanoStamps = nanoTimes && (m_strRevYear == "2013" || m_configExtras.revision >= 2013);
    const std::optional<std::string_view> trigger = Line(static_cast<long long>(m_nTotalCh) + 7);
    if (!trigger)
        return NoteFailure(23, static_cast<long long>(m_nTotalCh) + 7, "trigger time");
    m_tmTrigger.Parse(std::string(*trigger));
    // Samples at the rounded-down rate (at the rate itself without a line frequency).
    m_nTriggerSample = TriggerPositionAt(m_nLineFreq > 0 ? static_cast<double>(static_cast<long long>(m_nSamplesPerCycle) * m_nLineFreq)
                                                         : m_dSampRate);
    return 0;
}

int CComtradeAssay::TriggerPositionAt(double rate) const
{
    // Nudged away from zero so that a trigger lying exactly on a sample is not put one sample early by
    // the rounding of the decimal seconds.
    double position = m_rateSegments.HasChanges() ? m_rateSegments.PositionAt(GetTriggerOffset()) : GetTriggerOffset() * rate;
    // A product that should be 96 may come out as 95.9999999999 and would be cut to 95; with the
    // nudge it gives 96. Negative positions are treated alike, and 0 stays 0. When the rate
    // changes within the record the rate argument is not used, so ApplyRateChanges can pass 0.
    if (position > 0.0)
        position += 1e-6;
    else if (position < 0.0)
        position -= 1e-6;
    return TruncToInt(position);
}

int CComtradeAssay::ParseFileType()
{
    const long long n = static_cast<long long>(m_nTotalCh) + 8;
    const std::optional<std::string_view> line = Line(n);
    if (!line)
        return NoteFailure(24, n, "data file type");
    // Only all upper or all lower case is matched. The 1 or 2 stored here decides which reader
    // ReadData calls.
    if (*line == "ASCII" || *line == "ascii") {
        m_nFileType = 1;
        return 0;
    }
    if (*line == "BINARY" || *line == "binary") {
        m_nFileType = 2;
        return 0;
    }
    return NoteFailure(24, n, "data file type");
}

int CComtradeAssay::ParseTimeMult()
{
    // In any other revision the line is not looked for and m_dTimeMult keeps its value.
    if (m_strRevYear != "1999")
        return 0;
    const long long n = static_cast<long long>(m_nTotalCh) + 9;
    const std::optional<std::string_view> line = Line(n);
    if (!line || !IsDigitsAndPoints(*line))
        return NoteFailure(25, n, "time multiplier");
    m_dTimeMult = TextToDouble(*line);
    return 0;
}
