// Whole-file writes that replace in one step, with a backup of the replaced file, and whole-file
// reads; failures come back as messages naming the path, never as exceptions.
#include "engine/platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the file helpers on a real temporary folder and checks the result from outside: Content
// reads a file's bytes, and Names lists the folder, where a leftover temporary or an unwanted
// backup would show. SetUp makes a new folder for each test and TearDown removes it with all it
// holds. The returned results are tested as booleans, with their error, warning and missing fields
// telling the outcomes apart.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "atomicfile-XXXXXX").string();
        // mkdtemp writes the real name over the six X's, so it needs a writable buffer, and tmpl
        // holds the folder's name afterwards.
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
    static std::string Content(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // A file that cannot be opened also reads as an empty string, so tests that expect
        // emptiness check Names too.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }
    std::string Path(const char* name) const { return (dir / name).string(); }

    fs::path dir;
};

TEST_F(AtomicFileTest, ReplacingKeepsThePreviousFileAsBackupAndLeavesNoTemporaries) {
    std::string path = Path("player.xr");
    ASSERT_TRUE(WriteFileAtomically(path, Bytes("first"), {.keepBackup = true}));
    EXPECT_EQ(Names(), (std::set<std::string>{"player.xr"}));  // nothing to back up yet

    ASSERT_TRUE(WriteFileAtomically(path, Bytes("second"), {.keepBackup = true}));
    EXPECT_EQ(Content(path), "second");
    EXPECT_EQ(Content(path + ".bak"), "first");

    ASSERT_TRUE(WriteFileAtomically(path, Bytes("third"), {.keepBackup = true}));
    EXPECT_EQ(Content(path), "third");
    // One generation is kept: the third write puts "second" in the backup, and "first" is gone.
    EXPECT_EQ(Content(path + ".bak"), "second");
    EXPECT_EQ(Names(), (std::set<std::string>{"player.xr", "player.xr.bak"}));
}

TEST_F(AtomicFileTest, WithoutBackupOnlyTheFileChanges) {
    std::string path = Path("prefs");
    ASSERT_TRUE(WriteFileAtomically(path, Bytes("a")));
    // Writing no bytes must still replace the file, taking it from "a" to empty, and must not be
    // treated as nothing to do.
    ASSERT_TRUE(WriteFileAtomically(path, Bytes("")));
    EXPECT_EQ(Content(path), "");
    EXPECT_EQ(Names(), (std::set<std::string>{"prefs"}));
}

TEST_F(AtomicFileTest, AMissingFolderIsCreatedOnlyWhenAskedFor) {
    // Two levels are missing, so createFolder has to make "a" and then "b" inside it.
    std::string path = (dir / "a" / "b" / "player.xr").string();
    FileStatus st = WriteFileAtomically(path, Bytes("x"));
    EXPECT_FALSE(st);
    EXPECT_NE(st.error.find(path), std::string::npos) << st.error;
    EXPECT_NE(st.error.find("No such file or directory"), std::string::npos) << st.error;

    ASSERT_TRUE(WriteFileAtomically(path, Bytes("x"), {.createFolder = true}));
    EXPECT_EQ(Content(path), "x");
}

TEST_F(AtomicFileTest, FailuresNameThePathAndLeaveTheOldFileAlone) {
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    struct Case {
        std::string path;
        AtomicWriteOptions options;
        const char* cause;
    };
    // A folder in the way of the file (cannot be replaced by a file), and a file in the way of
    // the folder (cannot be written into, even as root).
    fs::create_directories(dir / "taken" / "inside");
    // The expected cause shows which step fails. The folder "taken" resists replacement with or
    // without a backup, a path running through "blocker" gives the system's own text, and
    // createFolder fails earlier, while making "sub".
    const Case cases[] = {
        {Path("taken"), {}, "cannot replace"},
        {Path("taken"), {.keepBackup = true}, "cannot replace"},
        {(dir / "blocker" / "player.xr").string(), {}, "Not a directory"},
        {(dir / "blocker" / "sub" / "player.xr").string(), {.createFolder = true}, "cannot create folder"},
    };
    for (const Case& c : cases) {
        FileStatus st = WriteFileAtomically(c.path, Bytes("new"), c.options);
        EXPECT_FALSE(st) << c.path;
        EXPECT_NE(st.error.find(c.cause), std::string::npos) << st.error;
        EXPECT_NE(st.error.find(dir.string()), std::string::npos) << st.error;
    }
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
    EXPECT_EQ(Content(dir / "blocker"), "a file where a folder should be");
    // Neither a temporary nor a "taken.bak" may stay behind after the failed writes.
    EXPECT_EQ(Names(), (std::set<std::string>{"blocker", "taken"}));
}

TEST_F(AtomicFileTest, ReadingGivesTheBytesOrSaysWhyNot) {
    std::string path = Path("data");
    std::vector<uint8_t> bytes(100000);
    // Multiplying by 7 and keeping the low byte runs through all 256 values before repeating (i =
    // 37 gives 259, stored as 3), so zeros and line ends are covered as well.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(WriteFileAtomically(path, bytes));
    FileRead r = ReadWholeFile(path);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.bytes, bytes);

    // The limit is one byte short of the file's 100000. The file exists, so missing stays false
    // and a caller can tell "too big" from "not there".
    FileRead tooBig = ReadWholeFile(path, 99999);
    EXPECT_FALSE(tooBig);
    EXPECT_FALSE(tooBig.missing);
    EXPECT_NE(tooBig.error.find("more than the 99999 allowed"), std::string::npos) << tooBig.error;

    FileRead missing = ReadWholeFile(Path("nothing"));
    EXPECT_TRUE(missing.missing);
    EXPECT_NE(missing.error.find(Path("nothing")), std::string::npos);

    FileRead folder = ReadWholeFile(dir.string());
    EXPECT_FALSE(folder);
    EXPECT_FALSE(folder.missing);
    EXPECT_NE(folder.error.find("not a regular file"), std::string::npos) << folder.error;

    // Opening the stream creates a file of zero length, which must read as a success with no bytes
    // and not as a failure.
    std::ofstream(Path("empty"));
    FileRead empty = ReadWholeFile(Path("empty"));
    EXPECT_TRUE(empty);
    EXPECT_TRUE(empty.bytes.empty());
}

TEST_F(AtomicFileTest, RenameMovesAFileAsideInOneStep) {
    std::ofstream(Path("player.xr")) << "broken";
    ASSERT_TRUE(RenameFile(Path("player.xr"), Path("player.xr.corrupt")));
    EXPECT_FALSE(FileExists(Path("player.xr")));
    EXPECT_EQ(Content(Path("player.xr.corrupt")), "broken");
    // The source was moved away above, so this second rename has nothing to move and must name the
    // path it lacked.
    FileStatus st = RenameFile(Path("player.xr"), Path("x"));
    EXPECT_FALSE(st);
    EXPECT_NE(st.error.find(Path("player.xr")), std::string::npos);
}

TEST_F(AtomicFileTest, ABackupThatCannotBeMadeDoesNotStopTheWrite) {
    std::string path = Path("player.xr");
    // No earlier file exists here, so no backup is made and its name is free for the folder
    // created next.
    ASSERT_TRUE(WriteFileAtomically(path, Bytes("old"), {.keepBackup = true}));
    fs::create_directories(path + ".bak/inside");  // the backup's name is taken by a folder
    FileStatus st = WriteFileAtomically(path, Bytes("new"), {.keepBackup = true});
    ASSERT_TRUE(st) << st.error;
    EXPECT_EQ(Content(path), "new");
    // The write succeeds, so the lost backup is told through warning while the status stays true.
    EXPECT_NE(st.warning.find(path + ".bak"), std::string::npos) << st.warning;
    EXPECT_TRUE(fs::is_directory(path + ".bak/inside"));
    EXPECT_EQ(Names(), (std::set<std::string>{"player.xr", "player.xr.bak"}));
}

// A FIFO, a device or a folder under a file's name is refused at once: opening a FIFO for reading
// would wait for a writer forever, and a device may never end.
TEST_F(AtomicFileTest, OnlyRegularFilesAreReadAndNothingBlocks) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    for (const std::string& p : {Path("fifo"), std::string("/dev/zero"), dir.string()}) {
        FileRead r = ReadWholeFile(p);
        EXPECT_FALSE(r) << p;
        EXPECT_FALSE(r.missing) << p;
        EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;
    }
}

TEST_F(AtomicFileTest, TemporariesOfAKilledWriterAreRemovedAndOthersKept) {
    // No process has pid 999999999 (above the kernel's limit); 1 is always running.
    const std::string dead = std::to_string(999999999), alive = "1";
    // The first three names belong to player.xr, its backup and its corrupt copy, with a dead
    // writer's pid. The other six each miss one condition: a live pid, no temporary suffix
    // (twice), a suffix without a pid, another file's name, or no dot before "tmp".
    for (const std::string& n : std::vector<std::string>{"player.xr.tmp" + dead + "-0-1", "player.xr.bak.tmp" + dead + "-3-9",
                                 "player.xr.corrupt.tmp" + dead + "-1-1", "player.xr.tmp" + alive + "-0-1",
                                 "player.xr", "player.xr.bak", "player.xr.tmp", "prefs.json.tmp" + dead + "-0-1",
                                 "player.xrtmp" + dead + "-0-1"})
        std::ofstream(dir / n) << "x";
    EXPECT_EQ(RemoveStaleTemporaries(Path("player.xr")), 3);
    // Nine files less the three removed leaves these six.
    EXPECT_EQ(Names(), (std::set<std::string>{"player.xr", "player.xr.bak", "player.xr.tmp",
                                              "player.xr.tmp" + alive + "-0-1", "prefs.json.tmp" + dead + "-0-1",
                                              "player.xrtmp" + dead + "-0-1"}));
}

}  // namespace
