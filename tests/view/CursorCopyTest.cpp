// The cursor copy of the diagrams and the cursors' readout, on a record written here: one cosine of
// known amplitude and phase, so that every value has an answer from outside the analysis.
#include "view/CursorCopy.h"
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"
#include "view/CursorMeasure.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kAmplitude = 100.0;  // volts, peak
constexpr double kPhaseDeg = 30.0;
constexpr double kScale = 0.01;  // volts per count

double Model(int position)
{
    // 1000 samples a second of 50 Hz: 20 a cycle.
    return kAmplitude * std::cos(2 * std::numbers::pi * 50 * position / 1000.0 + kPhaseDeg * std::numbers::pi / 180);
}

// 1999, 50 Hz, 1000 Hz, samples 1 to 100, the trigger 20 ms after the first sample (position 20).
std::string WriteRecord(const CTempDir& dir)
{
    std::string cfg = "Copy test,1,1999\r\n2,1A,1D\r\n"
                      "1,Va,A,Bay,V,0.01,0,0,-32768,32767,1,1,P\r\n"
                      "1,Trip,,,0\r\n50\r\n1\r\n1000,100\r\n"
                      "01/01/2020,00:00:00.000000\r\n01/01/2020,00:00:00.020000\r\nASCII\r\n1\r\n";
    std::string dat;
    for (int i = 0; i < 100; ++i)
        dat += std::to_string(i + 1) + ',' + std::to_string(i * 1000) + ',' +
               std::to_string(std::lround(Model(i) / kScale)) + ",0\r\n";
    dir.Write("copy.dat", dat);
    return dir.Write("copy.cfg", cfg);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// The whole cell as a number written in the C locale; NaN when it is anything else.
double Number(const std::string& cell)
{
    double value = std::nan("");
    const auto r = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return r.ec == std::errc() && r.ptr == cell.data() + cell.size() ? value : std::nan("");
}

class CursorCopyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_record.Load(WriteRecord(m_dir)), 0); }
    void PlaceCursors(int sample1, int sample2)
    {
        m_record.ForEachObject(EGroupFilter::Channels, [&](CObjGroup&, CObj& object) {
            object.SetCursorSample(1, sample1);
            object.SetCursorSample(2, sample2);
        });
    }
    CTempDir m_dir;
    CComtradeAssay m_record;
};

}  // namespace

TEST_F(CursorCopyTest, CursorLinesThenOneRowOfBareNumbersPerChannel)
{
    // Sample 41 is position 40 (20 ms after the trigger), sample 66 position 65.
    PlaceCursors(41, 66);
    const std::vector<std::string> lines = Split(CCursorCopy::Text(m_record), '\n');
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0], "Cursor 1\t41\t20");
    EXPECT_EQ(lines[1], "Cursor 2\t66\t45");
    EXPECT_EQ(lines[2], "\xCE\x94t\t25\t25");
    const std::vector<std::string> heading = Split(lines[3], '\t');
    ASSERT_EQ(heading.size(), 12U);
    EXPECT_EQ(heading[0], "Channel");
    EXPECT_EQ(heading[2], "Cursor 1 instantaneous");
    EXPECT_EQ(heading[11], "Cursor 2 THD (%)");
    const std::vector<std::string> cells = Split(lines[4], '\t');
    ASSERT_EQ(cells.size(), 12U);
    EXPECT_EQ(cells[0], "Va");
    EXPECT_EQ(cells[1], "V");
    // Each cursor's window is the cycle ending at its sample: the phasor's angle is the wave's phase there.
    const struct {
        int position;
        double angle;
    } cursors[] = {{40, kPhaseDeg}, {65, kPhaseDeg + 90.0}};
    for (int c = 0; c < 2; ++c) {
        const int at = 2 + 5 * c;
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(std::isfinite(Number(cells[at + k])))
                << "cursor " << c + 1 << " cell '" << cells[at + k] << "'";
        EXPECT_NEAR(Number(cells[at]), Model(cursors[c].position), kScale) << "instantaneous, cursor " << c + 1;
        EXPECT_NEAR(Number(cells[at + 1]), kAmplitude / std::sqrt(2.0), 0.01) << "RMS, cursor " << c + 1;
        EXPECT_NEAR(Number(cells[at + 2]), kAmplitude / std::sqrt(2.0), 0.01) << "fundamental, cursor " << c + 1;
        EXPECT_NEAR(Number(cells[at + 3]), cursors[c].angle, 0.05) << "angle, cursor " << c + 1;
        EXPECT_NEAR(Number(cells[at + 4]), 0.0, 0.05) << "THD, cursor " << c + 1;
    }
    EXPECT_EQ(lines[5], "");
}

TEST_F(CursorCopyTest, ReadoutCountsFromTheTriggerAndCursorTwoLessCursorOne)
{
    // Cursor 2 before the trigger and before cursor 1: negative times and a negative Δt.
    PlaceCursors(51, 11);
    CCursorMeasure measure;
    ASSERT_TRUE(measure.Read(m_record));
    EXPECT_EQ(measure.m_nSample[0], 51);
    EXPECT_EQ(measure.m_nSample[1], 11);
    EXPECT_DOUBLE_EQ(measure.m_dFromTriggerMs[0], 30.0);
    EXPECT_DOUBLE_EQ(measure.m_dFromTriggerMs[1], -10.0);
    EXPECT_DOUBLE_EQ(measure.m_dDeltaMs, -40.0);
    EXPECT_EQ(measure.m_nDeltaSamples, -40);
    EXPECT_DOUBLE_EQ(measure.m_dDeltaCycles, -2.0);
    EXPECT_EQ(measure.StatusText(),
              "Cursor 1: sample 51, 30.000 ms from trigger   Cursor 2: sample 11, -10.000 ms from trigger   "
              "\xCE\x94t: -40.000 ms, -2.000 cycles, -40 samples");

    CComtradeAssay empty;
    EXPECT_FALSE(measure.Read(empty));
    EXPECT_EQ(measure.StatusText(), "");
}
