// `ondalis-cli report` on records of the two-source model, as a user would see the result: the PDF's
// pages drawn by pdftoppm, its text read by pdftotext, and the HTML page shown by headless Chromium.
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include "diagram/Obj.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

bool HasTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Vertical runs of a cursor's colour at least `length` pixels long: the columns that hold one.
std::vector<int> CursorColumns(const QImage& image, COLORREF colour, int length)
{
    const QColor want(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    auto near = [&](QRgb p) {
        return std::abs(qRed(p) - want.red()) < 60 && std::abs(qGreen(p) - want.green()) < 60 &&
               std::abs(qBlue(p) - want.blue()) < 60;
    };
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        int best = 0;
        for (int y = 0; y < image.height(); ++y) {
            run = near(image.pixel(x, y)) ? run + 1 : 0;
            best = std::max(best, run);
        }
        if (best >= length)
            columns.push_back(x);
    }
    return columns;
}

struct CReportCase {
    CTempDir dir;
    explicit CReportCase(const std::string& options)
    {
        const CliRun run = RunCli("generate " + dir.File("m") + " --frequency 50 --rate 4000 " + options, dir);
        EXPECT_EQ(run.status, 0) << run.err;
    }
    CliRun Report(const std::string& out, const std::string& args = "") const
    {
        return RunCli("report " + dir.File("m.cfg") + " " + dir.File(out) + " " + args, dir);
    }
};

}  // namespace

TEST(FaultReport, PdfPagesShowTheSummaryTheFaultWindowWithBothCursorsAndTheComment)
{
    if (!HasTool("pdftoppm") || !HasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    const CReportCase c("--fault BCG --dc-offset --reclose 300");
    const CliRun run = c.Report("r.pdf", "--comment 'Relay 21 tripped zone 1'");
    ASSERT_EQ(run.status, 0) << run.err;
    const CliRun text = RunShell("pdftotext -layout " + c.dir.File("r.pdf") + " -", c.dir);
    ASSERT_EQ(text.status, 0);
    for (const char* wanted :
         {"Fault report", "Inception", "Fault type", "BCG", "Clearing", "Sequence of events", "TRIP", "CB 52a",
          "Reclosing CB 52a", "Relay 21 tripped zone 1", "Power system", "Phasors"})
        EXPECT_NE(text.out.find(wanted), std::string::npos) << wanted;
    // 100 dpi: a cursor is 0.6 mm wide, a few pixels; its line runs the height of each channel row.
    ASSERT_EQ(RunShell("pdftoppm -r 100 -png " + c.dir.File("r.pdf") + " " + c.dir.File("page"), c.dir).status, 0);
    int withPicture = 0;
    for (int page = 1; std::filesystem::exists(c.dir.File("page-" + std::to_string(page) + ".png")); ++page) {
        const QImage image(QString::fromStdString(c.dir.File("page-" + std::to_string(page) + ".png")));
        ASSERT_FALSE(image.isNull());
        EXPECT_NEAR(image.width(), 827, 2);  // A4 at 100 dpi
        const std::vector<int> red = CursorColumns(image, CObj::kCursor1Colour, 60);
        const std::vector<int> blue = CursorColumns(image, CObj::kCursor2Colour, 60);
        if (red.empty() || blue.empty())
            continue;
        ++withPicture;
        // Cursor 1 at the inception stands left of cursor 2 at the clearing, both inside the 180 mm picture
        // that starts at the 15 mm margin.
        EXPECT_LT(red.back(), blue.front());
        EXPECT_GE(red.front(), 15 * 100 / 25.4 - 2);
        EXPECT_LE(blue.back(), 195 * 100 / 25.4 + 2);
    }
    EXPECT_EQ(withPicture, 1);
}

TEST(FaultReport, HtmlIsAFolderOfOnePageAndItsPicturesThatChromiumShows)
{
    const CReportCase c("--fault AG");
    const CliRun run = c.Report("r.html", "--comment 'seen <b>here</b>'");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* file : {"r.html", "r-fault.png", "r-phasors.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(c.dir.File(file))) << file;
    const std::string html = ReadFileBytes(c.dir.File("r.html"));
    EXPECT_NE(html.find("src=\"r-fault.png\""), std::string::npos);
    EXPECT_NE(html.find("src=\"r-phasors.png\""), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("http:"), std::string::npos);
    EXPECT_EQ(html.find("https:"), std::string::npos);
    // The comment is text, not markup.
    EXPECT_NE(html.find("seen &lt;b&gt;here&lt;/b&gt;"), std::string::npos);
    const QImage picture(QString::fromStdString(c.dir.File("r-fault.png")));
    EXPECT_FALSE(CursorColumns(picture, CObj::kCursor1Colour, 40).empty());

    if (!HasTool("chromium"))
        GTEST_SKIP() << "chromium is not installed";
    const std::string profile = c.dir.File("profile");
    const std::string shot = c.dir.File("shot.png");
    const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
    const CliRun browser = RunShell(
        "chromium --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update "
        "--disable-sync --user-data-dir=" +
            profile + sandbox + " --screenshot=" + shot + " --window-size=900,3000 file://" + c.dir.File("r.html"),
        c.dir);
    ASSERT_EQ(browser.status, 0) << browser.err;
    const QImage screen(QString::fromStdString(shot));
    ASSERT_FALSE(screen.isNull());
    // The picture is shown: both cursors' lines, cursor 1 left of cursor 2.
    const std::vector<int> red = CursorColumns(screen, CObj::kCursor1Colour, 40);
    const std::vector<int> blue = CursorColumns(screen, CObj::kCursor2Colour, 40);
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    EXPECT_LT(red.back(), blue.front());
}

TEST(FaultReport, NoFaultSaysSoAndNothingIsWrittenOverTheRecord)
{
    const CReportCase c("--fault none");
    const CliRun run = c.Report("r.html");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFileBytes(c.dir.File("r.html")).find("no fault found"), std::string::npos);

    // A report through a link to the record's data file is refused before anything is written.
    const std::string data = ReadFileBytes(c.dir.File("m.dat"));
    std::filesystem::create_symlink(c.dir.File("m.dat"), c.dir.File("x.pdf"));
    const CliRun refused = c.Report("x.pdf");
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("cannot write"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(c.dir.File("m.dat")), data);
    EXPECT_EQ(c.Report("r.txt").status, 2);
}
