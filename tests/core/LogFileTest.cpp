// The engine log's file: every line appended, renamed to .1 at its size.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogCapture;

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LogFileTest, LinesGoToTheFileWhichRotatesAtItsSize) {
    char tmpl[] = "/tmp/ef_logfile_XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const fs::path file = dir / "log.txt";
    LogCapture& log = LogCapture::instance();
    log.setEcho(false);
    {
        std::ofstream(file) << "from before\n";  // 12 bytes kept: the file is appended to
    }
    ASSERT_TRUE(log.setFile(file.string(), 40));
    Log("first %d", 1);   // 8 bytes: 20
    Log("second %d", 2);  // 9: 29
    EXPECT_EQ(Read(file), "from before\nfirst 1\nsecond 2\n");
    Log("a longer third line");  // 20 bytes would pass 40: rotated first
    EXPECT_EQ(Read(fs::path(file.string() + ".1")), "from before\nfirst 1\nsecond 2\n");
    EXPECT_EQ(Read(file), "a longer third line\n");
    Log("%s", std::string(100, 'x').c_str());  // longer than the cap: rotated, then written whole
    EXPECT_EQ(Read(fs::path(file.string() + ".1")), "a longer third line\n");
    EXPECT_EQ(Read(file), std::string(100, 'x') + "\n");
    Log("next");
    EXPECT_EQ(Read(file), "next\n");

    ASSERT_TRUE(log.setFile("", 0));
    Log("not written");
    EXPECT_EQ(Read(file), "next\n");
    EXPECT_TRUE(log.contains("not written")) << "the capture goes on";
    EXPECT_FALSE(log.setFile((dir / "no" / "such" / "log.txt").string(), 40));
    Log("nowhere");
    log.setFile("", 0);
    fs::remove_all(dir);
}

// A link planted at the log's name is never written through: the file is
// not opened, the link's target stays as it was.
TEST(LogFileTest, ALinkInThePlaceOfTheFileIsRefused) {
    char tmpl[] = "/tmp/ef_logfile_XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const fs::path target = dir / "elsewhere.txt";
    std::ofstream(target) << "keep\n";
    fs::create_symlink(target, dir / "log.txt");
    LogCapture& log = LogCapture::instance();
    log.setEcho(false);
    EXPECT_FALSE(log.setFile((dir / "log.txt").string(), 1 << 20));
    Log("through the link");
    EXPECT_EQ(Read(target), "keep\n");
    log.setFile("", 0);
    fs::remove_all(dir);
}

}  // namespace
