// Replacing a file whole: through links, keeping the old file on any failure.
#include "platform/FileReplacer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {


// Replaces real files in a temporary folder and checks the target's bytes, its permissions, the
// links leading to it and the error text. A replacement goes through Open, Write and Commit in
// that order, and until Commit succeeds the old file stays as it was. The tests count folder
// entries to see that the temporary file next to the target exists during a write and is gone
// afterwards.
bool IsLink(const std::string& path)
{
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report the file behind it.
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The first step that fails skips the rest, and its error is read before the object goes out of
// scope.
bool Replace(const std::string& path, const std::string& bytes, std::string* error = nullptr)
{
    CFileReplacer file;
    const bool ok = file.Open(path) && file.Write(bytes) && file.Commit();
    if (error != nullptr)
        *error = file.Error();
    return ok;
}

}  // namespace

TEST(FileReplacer, WritesThroughLinksAndKeepsThem)
{
    CTempDir dir;
    ASSERT_EQ(mkdir(dir.File("data").c_str(), 0755), 0);
    const std::string target = dir.Write("data/out.csv", "old\n");
    chmod(target.c_str(), 0640);
    // A relative link to a relative link, from another folder.
    ASSERT_EQ(symlink("data/mid.csv", dir.File("link.csv").c_str()), 0);
    // A relative link counts from the folder it lies in, so "out.csv" here means data/out.csv and
    // not a file beside link.csv.
    ASSERT_EQ(symlink("out.csv", dir.File("data/mid.csv").c_str()), 0);
    EXPECT_EQ(CFileReplacer::ResolveLinks(dir.File("link.csv")), dir.File("data/out.csv"));

    ASSERT_TRUE(Replace(dir.File("link.csv"), "new\n"));
    EXPECT_TRUE(IsLink(dir.File("link.csv")));
    EXPECT_TRUE(IsLink(dir.File("data/mid.csv")));
    EXPECT_EQ(ReadFileBytes(target), "new\n");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";

    // A dangling link makes the file it names.
    ASSERT_EQ(symlink("data/fresh.csv", dir.File("dangling.csv").c_str()), 0);
    ASSERT_TRUE(Replace(dir.File("dangling.csv"), "fresh\n"));
    EXPECT_TRUE(IsLink(dir.File("dangling.csv")));
    EXPECT_EQ(ReadFileBytes(dir.File("data/fresh.csv")), "fresh\n");
    // No temporary file is left anywhere.
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 3u);
    // Here mid.csv, out.csv and fresh.csv; in the folder above link.csv, dangling.csv and data.
    EXPECT_EQ(FolderEntries(dir.File("data")).size(), 3u);
}

TEST(FileReplacer, FailedOrAbandonedWriteLeavesTheOldFile)
{
    CTempDir dir;
    const std::string path = dir.Write("out.png", "good\n");
    {
        // The scope ends without a Commit, which abandons the half-written file. The second entry
        // counted inside it is the temporary one.
        CFileReplacer file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("half"));
        EXPECT_EQ(FolderEntries(dir.Path()).size(), 2u);
    }
    EXPECT_EQ(ReadFileBytes(path), "good\n");
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 1u);

    // A write the file system refuses (here a file-size limit, as a full disk does): reported, nothing kept.
    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit returns
    // an error instead.
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit saved = limit;
    // Only the soft limit is lowered, so the process may raise it again without privileges. The
    // 100000 bytes written below go well past 4096.
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string error;
    const bool written = Replace(path, std::string(100000, 'x'), &error);
    // Limit and signal handling hold for the whole process, so both are restored before anything
    // is checked.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write " + path), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(path), "good\n");
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 1u);

    // No file name, or a folder in the file's place.
    for (const std::string& bad : {dir.File("sub/"), dir.File("."), dir.Path()}) {
        // Only the first pass creates the folder; the later calls fail because it exists, which
        // doesn't matter here.
        mkdir(dir.File("sub").c_str(), 0755);
        EXPECT_FALSE(Replace(bad, "x", &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(FileReplacer, ReadOnlyFolderIsNamedAndTheFileKept)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "a superuser writes into any folder";
    CTempDir dir;
    ASSERT_EQ(mkdir(dir.File("locked").c_str(), 0755), 0);
    const std::string path = dir.Write("locked/out.csv", "kept\n");
    // The file itself stays writable, but without write permission on the folder no temporary file
    // can be created beside it.
    ASSERT_EQ(chmod(dir.File("locked").c_str(), 0555), 0);
    std::string error;
    EXPECT_FALSE(Replace(path, "new\n", &error));
    // Write permission is needed again before the folder's contents can be deleted.
    chmod(dir.File("locked").c_str(), 0755);
    EXPECT_NE(error.find("the folder " + dir.File("locked") + " is not writable"), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(path), "kept\n");
}
