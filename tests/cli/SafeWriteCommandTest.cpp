// trim, export and render never replace the record they read, and write through links.
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {


// Every file's bytes in the folder (links as their targets' bytes).
std::map<std::string, std::string> Snapshot(const CTempDir& dir)
{
    // Comparing two of these maps shows added and removed names as well as changed bytes.
    std::map<std::string, std::string> files;
    for (const std::string& name : FolderEntries(dir.Path()))
        files[name] = ReadFileBytes(dir.File(name));
    // A difference in this file between two runs must not count as a change to the record.
    files.erase("stderr.txt");
    return files;
}

// A small record BASE.cfg, .dat, .hdr in dir.
void Generate(const CTempDir& dir, const std::string& base)
{
    // ASSERT_EQ needs a void function and leaves only this one, so a caller goes on after a
    // failure here. 1920 samples a second for 0.2 seconds make 384, enough for the range 10 to 20
    // trimmed below.
    ASSERT_EQ(RunCli("generate " + dir.File(base) + " --analog 2 --digital 1 --rate 1920 --duration 0.2", dir).status,
              0);
}

// lstat looks at the link itself, where stat would follow it to its target. A missing path gives
// false.
bool IsLink(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

TEST(SafeWriteCommand, OwnFilesOfTheSourceAreRefusedWithStatus2)
{
    CTempDir dir;
    Generate(dir, "sample");
    // The first record becomes UP.CFG, UP.dat and UP.hdr, with only the configuration's extension
    // in capitals. The second Generate then puts sample back, so that both records lie in the
    // folder.
    for (const char* ext : {"cfg", "dat", "hdr"})
        ASSERT_EQ(rename(dir.File(std::string("sample.") + ext).c_str(),
                         dir.File(std::string("UP.") + (ext[0] == 'c' ? "CFG" : ext)).c_str()),
                  0);
    Generate(dir, "sample");
    // link.cfg and link.dat let a record be read through links. The other three links are output
    // names that lead back to the record's own files, so writing through them would destroy the
    // source.
    ASSERT_EQ(symlink("sample.cfg", dir.File("link.cfg").c_str()), 0);
    ASSERT_EQ(symlink("sample.dat", dir.File("link.dat").c_str()), 0);
    ASSERT_EQ(symlink("sample.cfg", dir.File("o.pdf").c_str()), 0);
    ASSERT_EQ(symlink("sample.dat", dir.File("o.png").c_str()), 0);
    ASSERT_EQ(symlink("sample.dat", dir.File("sample.csv").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("adir").c_str(), 0755), 0);
    const std::string in = "cd " + dir.Path() + " && " + ONDALIS_CLI_PATH + " ";
    // Taken once the folder is complete, because the refused commands are compared with this one
    // state.
    const std::map<std::string, std::string> before = Snapshot(dir);

    // The same files are named in several ways: plainly, with ./, through the parent folder,
    // through links and in another case. The third command takes the folder's own name from after
    // the last slash of its path, so a folder abc gives ../abc/sample.cfg.
    const std::vector<std::string> commands = {
        "trim sample.cfg sample --from 10 --to 20",
        "trim ./sample.cfg ./sample --from 10 --to 20",
        "trim sample.cfg ../" + dir.Path().substr(dir.Path().rfind('/') + 1) + "/sample.cfg --from 10 --to 20",
        "trim link.cfg sample --from 10 --to 20",
        "trim UP.CFG UP --from 10 --to 20",
        "trim sample.cfg adir/ --from 10 --to 20",
        "trim sample.cfg adir/.cfg --from 10 --to 20",
        "export sample.cfg sample.cfg",
        "export sample.cfg sample.dat",
        "export sample.cfg ./sample.DAT",
        "export UP.CFG UP.dat",
        "export --out-dir . sample.cfg",
        "render sample.cfg o.pdf",
        "render sample.cfg o.png",
        "render sample.cfg sample.hdr.svg",
    };
    for (const std::string& command : commands) {
        const CliRun r = RunShell(in + command, dir);
        if (command == "render sample.cfg sample.hdr.svg") {
            // Not a name the reading pairs: written.
            EXPECT_EQ(r.status, 0) << command << ": " << r.err;
            // Removed again so that the folder still matches the snapshot for a command added
            // later in the list.
            unlink(dir.File("sample.hdr.svg").c_str());
            continue;
        }
        // rfind from position 0 tests for a prefix. This form reports the refusal on standard
        // output, so the message is sought in r.out and not in r.err.
        if (command.rfind("export --out-dir", 0) == 0) {
            // The record's line says why: sample.csv is a link to its data file.
            EXPECT_EQ(r.status, 2) << command << ": " << r.out;
            EXPECT_NE(r.out.find("cannot write ./sample.csv: it is a file of the record sample.cfg"), std::string::npos)
                << r.out;
            EXPECT_EQ(Snapshot(dir), before) << command;
            continue;
        }
        EXPECT_EQ(r.status, 2) << command << ": " << r.err;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << command << ": " << r.err;
        // One line says it (render's Qt may add its own notes).
        EXPECT_EQ(r.err.find("cannot write", r.err.find("cannot write") + 1), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.find("it is a file of the record") != std::string::npos ||
                    r.err.find("its name is that of a file of the record") != std::string::npos ||
                    r.err.find("no file name") != std::string::npos)
            << r.err;
        EXPECT_EQ(Snapshot(dir), before) << command;
        // Snapshot reads a link as its target's bytes, so a link replaced by a copy would pass the
        // comparison above. Only this check notices it.
        EXPECT_TRUE(IsLink(dir.File("o.pdf")));
    }
    EXPECT_TRUE(FolderEntries(dir.File("adir")).empty()) << "no hidden adir/.cfg";
}

TEST(SafeWriteCommand, ExportAndRenderWriteThroughALinkAndKeepTheOldFileOnAFailedWrite)
{
    CTempDir dir;
    Generate(dir, "rec");
    // The targets get a folder apart from the links and the record, so that its entries can be
    // counted at the end.
    ASSERT_EQ(mkdir(dir.File("keep").c_str(), 0755), 0);
    for (const char* out : {"out.csv", "out.svg", "out.pdf", "out.png"}) {
        SCOPED_TRACE(out);
        const std::string target = dir.Write(std::string("keep/") + out, "old\n");
        const std::string link = dir.File(std::string("link-") + out);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        // The csv target goes through export, the three pictures through render.
        const std::string command = std::string(out).find(".csv") != std::string::npos ? "export " : "render ";
        const CliRun r = RunCli(command + dir.File("rec.cfg") + " " + link, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(IsLink(link)) << "the link stays a link";
        const std::string written = ReadFileBytes(target);
        EXPECT_NE(written, "old\n");
        EXPECT_GT(written.size(), 100u);

        // A write that fails part way (a file-size limit, as a full disk): status 1, the good file kept whole,
        // no temporary file left.
        const CliRun full = RunShell("trap '' XFSZ; ulimit -f 1; " + std::string(ONDALIS_CLI_PATH) + " " + command +
                                         dir.File("rec.cfg") + " " + link + " --primary",
                                     dir);
        // The shell ignores XFSZ and the program inherits that, so a write past the limit returns
        // an error instead of ending the process by a signal. That makes the ordinary failure
        // status visible here.
        EXPECT_EQ(full.status, 1) << full.err;
        EXPECT_NE(full.err.find("cannot write"), std::string::npos) << full.err;
        // The file to keep is now the output of the first run, no longer the old text.
        EXPECT_EQ(ReadFileBytes(target), written);
    }
    // One entry for each of the four outputs; a leftover of a failed write would make a fifth.
    EXPECT_EQ(FolderEntries(dir.File("keep")).size(), 4u) << "no temporary file left";
}
