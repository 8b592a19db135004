/*
 * Builds COMTRADE configuration and data texts in memory for tests to alter and load. The sample
 * lines are the base: a test edits single entries by index, joins them and hands the text to the
 * loader, and the two-rate record is made the same way. Line positions therefore matter, since a
 * line added to the sample shifts the indices used below.
 */
#include "support/ConfigText.h"

#include "platform/File.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"

#include <cmath>
#include <stdexcept>

std::vector<std::string> SampleConfigLines()
{
    return {
        "Station A,Dev1,1999",
        "5,3A,2D",
        "1,IA-1,A,Line1,A,0.01,0,0,-32767,32767,1000,1,P",
        "2,IB-1,B,Line1,A,0.01,0,0,-32767,32767,1000,1,P",
        "3,VA-1,A,Line1,kV,0.1,0.5,0,-32767,32767,110,0.1,P",
        "1,TRIP,,,0",
        "2,CB52a,,,1",
        "60",
        "1",
        "1200,100",
        "01/01/2007,12:22:50.4075",
        "01/01/2007,12:22:50.7075",
        "BINARY",
        "1",
    };
}

std::string JoinLines(const std::vector<std::string>& lines, const char* eol)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + eol;
    return text;
}

int LoadConfigText(CComtradeAssay& record, const std::string& text)
{
    CTempDir dir;
    const std::string path = dir.Write("rec.cfg", text);
    CFile file;
    // Throwing keeps a file that can't be opened apart from the code LoadConfig returns.
    if (!file.Open(path))
        throw std::runtime_error("cannot open " + path);
    record.Reset();
    return record.LoadConfig(file);
}

STwoRateRecord TwoRateRecord(int fastRate, int fastCount, int slowRate, int slowCount)
{
    std::vector<std::string> lines = SampleConfigLines();
    lines[9] = std::to_string(fastRate) + "," + std::to_string(fastCount);
    // A rate line ends with the last sample number of its run, so the counts add up: 100 fast and
    // 50 slow samples give 100 and then 150.
    lines.insert(lines.begin() + 10, std::to_string(slowRate) + "," + std::to_string(fastCount + slowCount));
    lines[8] = "2";
    // The insertion above moved the file type from index 12 to 13.
    lines[13] = "ASCII";
    STwoRateRecord record;
    record.cfg = JoinLines(lines);
    constexpr double kTwoPi = 6.283185307179586;
    for (int i = 0; i < fastCount + slowCount; ++i) {
        const bool fast = i < fastCount;
        // The slow run goes on from the moment the fast one ends, so time and phase have no jump.
        const double seconds = fast ? static_cast<double>(i) / fastRate
                                    : static_cast<double>(fastCount) / fastRate + static_cast<double>(i - fastCount) / slowRate;
        const double angle = kTwoPi * 60.0 * seconds;
        const double fundamental = 10000.0 * std::sin(angle);
        const double ia = fundamental + (fast ? 2000.0 * std::sin(5 * angle) : 0.0);
        const double ib = fundamental + (fast ? 1000.0 * std::sin(3 * angle) + 500.0 * std::sin(7 * angle) : 0.0);
        record.dat += std::to_string(i + 1) + "," + std::to_string(std::llround(seconds * 1e6)) + "," +
                      std::to_string(std::lround(ia)) + "," + std::to_string(std::lround(ib)) + "," +
                      std::to_string(std::lround(fundamental)) + ",0,0\n";
    }
    return record;
}
