/*
 * Builds configuration text for tests and passes it to a record through a real file, so that a
 * test can edit one line and look at the code the loader returns.
 */
#include "support/ConfigText.h"

#include "platform/File.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"

#include <stdexcept>

// The counts in "5,3A,2D" have to agree with the channel lines below them, so a test that adds or
// drops a channel edits both.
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
    // Declared before the file, so it is destroyed after it: the file object goes first, then the
    // folder.
    CTempDir dir;
    const std::string path = dir.Write("rec.cfg", text);
    CFile file;
    if (!file.Open(path))
        throw std::runtime_error("cannot open " + path);
    record.Reset();
    return record.LoadConfig(file);
}
