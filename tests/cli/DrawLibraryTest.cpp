// The tool starts without Qt and finds the drawing library where the build and the install put it.
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

bool IsPng(const std::string& path)
{
    return ReadFileBytes(path).rfind("\x89PNG", 0) == 0;
}

}  // namespace

TEST(DrawLibrary, TheToolLinksNoQt)
{
    CTempDir dir;
    const CliRun ldd = RunShell(std::string("ldd ") + ONDALIS_CLI_PATH, dir);
    ASSERT_EQ(ldd.status, 0) << ldd.err;
    EXPECT_NE(ldd.out.find("libc.so"), std::string::npos) << ldd.out;
    EXPECT_EQ(ldd.out.find("libQt"), std::string::npos) << ldd.out;
}

TEST(DrawLibrary, AMissingLibraryStopsOnlyTheDrawingCommands)
{
    CTempDir dir;
    // The tool alone, without the library beside it.
    const std::string lonely = dir.File("ondalis-cli");
    std::filesystem::copy_file(ONDALIS_CLI_PATH, lonely);
    const std::string png = dir.File("out.png");
    const CliRun render = RunShell(lonely + " render " + ONDALIS_SAMPLE_CFG + " " + png, dir);
    EXPECT_EQ(render.status, 2);
    EXPECT_EQ(render.err.rfind("ondalis-cli: cannot render: cannot load the drawing library: ", 0), 0u) << render.err;
    EXPECT_NE(render.err.find("libondalis_draw.so"), std::string::npos) << render.err;
    EXPECT_EQ(LineCount(render.err), 1u) << render.err;
    EXPECT_FALSE(std::filesystem::exists(png));
    // Usage errors are still found by the tool itself, and the other commands run.
    EXPECT_EQ(RunShell(lonely + " render " + ONDALIS_SAMPLE_CFG + " out.bmp", dir).status, 2);
    const CliRun info = RunShell(lonely + " info " + ONDALIS_SAMPLE_CFG, dir);
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("\"code\": 0"), std::string::npos);
}

TEST(DrawLibrary, InstalledToolAndLibraryRenderTogether)
{
    CTempDir dir;
    const std::string root = dir.File("root");
    const CliRun install = RunShell("DESTDIR=" + root + " cmake --install " + ONDALIS_BUILD_DIR +
                                        " --prefix /opt/ondalis --component cli > /dev/null",
                                    dir);
    ASSERT_EQ(install.status, 0) << install.err;
    const std::string tool = root + "/opt/ondalis/bin/ondalis-cli";
    ASSERT_TRUE(std::filesystem::exists(tool));
    const std::string png = dir.File("out.png");
    const CliRun render = RunShell(tool + " render " + ONDALIS_SAMPLE_CFG + " " + png + " --width 400 --height 300", dir);
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_TRUE(IsPng(png));
    // Started through a link from elsewhere, the tool still finds its own folder.
    std::filesystem::create_symlink(tool, dir.File("linked-cli"));
    std::filesystem::remove(png);
    EXPECT_EQ(RunShell(dir.File("linked-cli") + " render " + ONDALIS_SAMPLE_CFG + " " + png, dir).status, 0);
    EXPECT_TRUE(IsPng(png));
}
