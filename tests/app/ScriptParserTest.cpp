// The runner's script language: good lines and the errors of bad ones.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/Script.h"

using namespace runner;

namespace {

// Checks the script parser at three levels: single lines through ParseScriptLine, whole texts
// through ParseScript, and files with includes through ParseScriptFile. Tables pair an input with
// the expected command or error, and a loop runs the same checks on each row, so a new rule
// usually needs only a new row. The line numbers handed to ParseScriptLine are arbitrary and must
// come back unchanged. The include tests build a script tree in a fresh temporary directory and
// delete it at the end.
TEST(ScriptParser, GoodLines) {
    struct Case {
        const char* line;
        Cmd cmd;
        // Seconds for wait and the value for clock. Rows of other commands hold 0 here, and 0 in x
        // and y where no position is given, so the checks also prove that unused fields stay zero.
        double number;
        float x, y;
        // Arguments after unquoting. An empty quoted argument counts: host getStringFromKey ""
        // must yield two entries, the second an empty string.
        std::vector<std::string> args;
    };
    // A sign picks the clock command: +3600 and -60 are ClockAdvance, while the unsigned
    // 1734805800 is ClockSet. Free text at the end of a line needs no quotes, so Pause Bt.png
    // stays one argument, but quotes keep repeated blanks and a # that would otherwise open a
    // comment: "Start  #1" arrives with both blanks. Inside quotes a backslash escapes a quote.
    // Numbers take exponents, so 2e2 gives 200.
    const Case cases[] = {
        {"wait 2.5", Cmd::Wait, 2.5, 0, 0, {}},
        {"  wait 0   # settle", Cmd::Wait, 0, 0, 0, {}},
        {"tap 197 350", Cmd::Tap, 0, 197, 350, {}},
        {"press -1.5 2e2", Cmd::Press, 0, -1.5f, 200, {}},
        {"move 10 20", Cmd::Move, 0, 10, 20, {}},
        {"release 10 20", Cmd::Release, 0, 10, 20, {}},
        {"tapimage portal.png", Cmd::TapImage, 0, 0, 0, {"portal.png"}},
        {"tapimage Pause Bt.png", Cmd::TapImage, 0, 0, 0, {"Pause Bt.png"}},
        {"taptext \"Start  #1\"", Cmd::TapText, 0, 0, 0, {"Start  #1"}},
        {"taptext Get it now", Cmd::TapText, 0, 0, 0, {"Get it now"}},
        {"back", Cmd::Back, 0, 0, 0, {}},
        {"background", Cmd::Background, 0, 0, 0, {}},
        {"foreground", Cmd::Foreground, 0, 0, 0, {}},
        {"clock +3600", Cmd::ClockAdvance, 3600, 0, 0, {}},
        {"clock -60", Cmd::ClockAdvance, -60, 0, 0, {}},
        {"clock 1734805800", Cmd::ClockSet, 1734805800, 0, 0, {}},
        {"host isViedeoAd 0", Cmd::Host, 0, 0, 0, {"isViedeoAd", "0"}},
        {"host getStringFromKey \"\"", Cmd::Host, 0, 0, 0, {"getStringFromKey", ""}},
        {"host LoadDataSuccess {\"Energy\": {}}",
         Cmd::Host,
         0,
         0,
         0,
         {"LoadDataSuccess", "{\"Energy\": {}}"}},
        {"shot out/lobby.png", Cmd::Shot, 0, 0, 0, {"out/lobby.png"}},
        {"dump tree", Cmd::DumpTree, 0, 0, 0, {}},
        {"dump records rec.txt", Cmd::DumpRecords, 0, 0, 0, {"rec.txt"}},
        {"dump host", Cmd::DumpHost, 0, 0, 0, {}},
        {"dump screen layout.txt", Cmd::DumpScreen, 0, 0, 0, {"layout.txt"}},
        {"check screen", Cmd::CheckScreen, 0, 0, 0, {}},
        {"check screen mine panel", Cmd::CheckScreen, 0, 0, 0, {"mine panel"}},
        {"expect clean", Cmd::ExpectClean, 0, 0, 0, {}},
        {"expect clean shop", Cmd::ExpectClean, 0, 0, 0, {"shop"}},
        {"expect at F1_man_* 90 -3.5", Cmd::ExpectAt, 0, 90, -3.5f, {"F1_man_*"}},
        {"expect image portal.png", Cmd::ExpectImage, 0, 0, 0, {"portal.png"}},
        {"expect noimage portal.png", Cmd::ExpectNoImage, 0, 0, 0, {"portal.png"}},
        {"expect text You got 25 gems!", Cmd::ExpectText, 0, 0, 0, {"You got 25 gems!"}},
        {"expect notext \"a \\\"q\\\" b\"", Cmd::ExpectNoText, 0, 0, 0, {"a \"q\" b"}},
        {"expect record Money nCash 25", Cmd::ExpectRecord, 0, 0, 0, {"Money", "nCash", "25"}},
        {"expect record GameHelper strUserId desk 1",
         Cmd::ExpectRecord,
         0,
         0,
         0,
         {"GameHelper", "strUserId", "desk 1"}},
        {"expect message You got 15 gems!", Cmd::ExpectMessage, 0, 0, 0, {"You got 15 gems!"}},
        {"expect host DoneQuestResult", Cmd::ExpectHost, 0, 0, 0, {"DoneQuestResult"}},
        {"expect host ShareSNS \"floor 37 #tower*\" *.jpg",
         Cmd::ExpectHost,
         0,
         0,
         0,
         {"ShareSNS", "floor 37 #tower*", "*.jpg"}},
        {"expect host Data_OK \"\"", Cmd::ExpectHost, 0, 0, 0, {"Data_OK", ""}},
        {"record Stage nNowB 40", Cmd::Record, 0, 0, 0, {"Stage", "nNowB", "40"}},
        {"record GameHelper strUserId \"\\\"desk 1\\\"\"",
         Cmd::Record,
         0,
         0,
         0,
         {"GameHelper", "strUserId", "\"desk 1\""}},
        {"record Hero arHeroList.0.Level 3", Cmd::Record, 0, 0, 0, {"Hero", "arHeroList.0.Level", "3"}},
        {"restart", Cmd::Restart, 0, 0, 0, {}},
        {"quit", Cmd::Quit, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        // Adds the script line to any failure message, since all rows share the same assertions
        // below.
        SCOPED_TRACE(c.line);
        ScriptError error;
        auto cmd = ParseScriptLine(c.line, 7, &error);
        // An ASSERT, because the checks below dereference the optional. The first line that fails
        // to parse ends the whole test, so later rows go unchecked.
        ASSERT_TRUE(cmd.has_value()) << error.message;
        EXPECT_EQ(cmd->cmd, c.cmd);
        EXPECT_EQ(cmd->line, 7);
        EXPECT_DOUBLE_EQ(cmd->number, c.number);
        // Positions are compared as floats, within a few units in the last place, while number is
        // held to the same tolerance in double.
        EXPECT_FLOAT_EQ(cmd->x, c.x);
        EXPECT_FLOAT_EQ(cmd->y, c.y);
        EXPECT_EQ(cmd->args, c.args);
    }
}

// Each row must be refused with no command returned, and the error must carry the caller's line
// number and a message specific to the mistake.
TEST(ScriptParser, BadLinesNameTheProblem) {
    struct Case {
        const char* line;
        const char* message;  // part of the message
    };
    // Some rows mark limits that are easy to lose in a rewrite. Command names are case-sensitive,
    // so Wait is unknown. A wait may be 0 but not -1, and nan is refused although the standard
    // number parsers accept it. A clock step must be whole, so +1.5 fails. A closing quote must be
    // followed by a blank. A lone include is unknown here because ParseScriptLine handles one
    // command, and includes are resolved by the functions that read whole scripts.
    const Case cases[] = {
        {"jump 1 2", "unknown command \"jump\""},
        {"Wait 1", "unknown command"},
        {"wait", "usage: wait SECONDS"},
        {"wait -1", "usage: wait"},
        {"wait soon", "usage: wait"},
        {"wait 1 2", "usage: wait"},
        {"wait nan", "usage: wait"},
        {"tap 1", "usage: tap X Y"},
        {"tap x 1", "usage: tap X Y"},
        {"tap 1 2 3", "usage: tap X Y"},
        {"tapimage", "usage: tapimage NAME"},
        {"taptext", "usage: taptext TEXT"},
        {"back now", "usage: back"},
        {"clock", "usage: clock"},
        {"clock +1.5", "usage: clock"},
        {"clock tomorrow", "usage: clock"},
        {"host isViedeoAd", "usage: host METHOD ANSWER"},
        {"shot", "usage: shot FILE"},
        {"shot a.png b.png", "usage: shot FILE"},
        {"dump", "usage: dump"},
        {"dump scene", "usage: dump"},
        {"dump tree a b", "usage: dump"},
        {"expect", "usage: expect"},
        {"check", "usage: check screen"},
        {"check tree", "usage: check screen"},
        {"expect image", "usage: expect image NAME"},
        {"expect text", "usage: expect text TEXT"},
        {"expect sound btn1.wav", "usage: expect"},
        {"expect record Money nCash", "usage: expect record KEY MEMBER VALUE"},
        {"expect host", "usage: expect host METHOD [ARG]..."},
        {"expect at portal.png 1", "usage: expect at NAME X Y"},
        {"expect at portal.png x 2", "usage: expect at NAME X Y"},
        {"expect at a b 1 2", "usage: expect at NAME X Y"},
        {"taptext \"open", "unterminated quote"},
        {"taptext \"a\"b", "a blank must follow a closing quote"},
        {"quit now", "usage: quit"},
        {"record Money nCash", "usage: record KEY MEMBER VALUE"},
        {"restart now", "usage: restart"},
        {"include", "unknown command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptError error;
        EXPECT_FALSE(ParseScriptLine(c.line, 12, &error).has_value());
        EXPECT_EQ(error.line, 12);
        // Searches for a substring, so a row may give only the start of a usage text and the rest
        // can change freely.
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

TEST(ScriptParser, WholeScriptSkipsCommentsAndStopsAtTheFirstBadLine) {
    auto good = ParseScript("# demo\n\nwait 1\n   # indented comment\ntap 1 2 # there\r\nquit");
    ASSERT_FALSE(good.error);
    ASSERT_EQ(good.commands.size(), 3u);
    EXPECT_EQ(good.commands[0].line, 3);
    EXPECT_EQ(good.commands[1].line, 5);
    EXPECT_EQ(good.commands[2].cmd, Cmd::Quit);
    EXPECT_EQ(good.commands[2].line, 6);

    auto bad = ParseScript("wait 1\ntap 1\nfly\n");
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->line, 2);

    // An empty text is a valid script with no commands, not an error.
    EXPECT_TRUE(ParseScript("").commands.empty());
    EXPECT_FALSE(ParseScript("").error);
}

TEST(ScriptParser, IncludesResolveAgainstTheIncludingScript) {
    namespace fs = std::filesystem;
    std::string t = "/tmp/ef_include_XXXXXX";
    // mkdtemp overwrites the six X characters in place and needs a terminated, writable C string,
    // hence the copy with its own zero byte.
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    const fs::path dir = mkdtemp(buf.data());
    fs::create_directories(dir / "demo");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the parser reads it.
    auto write = [&](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
    write(dir / "main.script", "wait 1\ninclude demo/*.script # every screen\nquit\n");
    // The ../shared path is right only when resolved from demo, the folder of this script.
    // Resolved from the folder of main.script it would point outside the temporary tree. This file
    // is also written before a-launch.script, so creation order differs from the expected name
    // order.
    write(dir / "demo" / "b-lobby.script", "tap 1 2\ninclude ../shared/back.script\n");
    write(dir / "demo" / "a-launch.script", "shot a.png\n");
    write(dir / "demo" / "notes.txt", "fly\n");
    fs::create_directories(dir / "shared");
    write(dir / "shared" / "back.script", "\nback\n");

    ParsedScript script;
    // The return value and script.error are checked separately: the first for the call itself, the
    // second for mistakes in the script text.
    ASSERT_TRUE(ParseScriptFile((dir / "main.script").string(), script));
    ASSERT_FALSE(script.error) << script.error->message;
    std::vector<std::string> seen;
    for (const auto& c : script.commands)
        seen.push_back(fs::path(c.file).filename().string() + ":" + std::to_string(c.line) + " " + c.source);
    EXPECT_EQ(seen, (std::vector<std::string>{"main.script:1 wait 1", "a-launch.script:1 shot a.png",
                                              "b-lobby.script:1 tap 1 2", "back.script:2 back",
                                              "main.script:3 quit"}));

    // Errors name the file and line that hold them.
    struct Case {
        const char* text;
        const char* file;
        int line;
        const char* message;
    };
    write(dir / "bad.script", "wait 1\nfly\n");
    write(dir / "self.script", "include self.script\n");
    const Case cases[] = {
        {"wait 1\ninclude bad.script\n", "bad.script", 2, "unknown command"},
        {"include missing.script\n", "top.script", 1, "cannot read the included script"},
        {"include none/*.script\n", "top.script", 1, "no script matches"},
        {"include self.script\n", "self.script", 1, "include cycle"},
        {"include a.script b.script\n", "top.script", 1, "usage: include FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // top.script is never written to disk. Its path only gives the text a name for errors and
        // a folder to resolve includes from.
        auto parsed = ParseScript(c.text, (dir / "top.script").string());
        ASSERT_TRUE(parsed.error);
        EXPECT_EQ(fs::path(parsed.error->file).filename(), c.file);
        EXPECT_EQ(parsed.error->line, c.line);
        EXPECT_NE(parsed.error->message.find(c.message), std::string::npos) << parsed.error->message;
    }
    fs::remove_all(dir);
}

TEST(ScriptParser, IncludePatternsMatchWholeNamesAtAnyStarCount) {
    namespace fs = std::filesystem;
    std::string t = "/tmp/ef_pattern_XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    const fs::path dir = mkdtemp(buf.data());
    // Each file holds exactly one command, so the list of commands found below doubles as the list
    // of files matched.
    for (const char* name : {"a-launch.script", "b-lobby.script", "lobby-long-name-of-a-screen.script"})
        std::ofstream(dir / name) << "back\n";
    struct Case {
        std::string pattern;
        std::vector<std::string> files;  // empty: no script matches
    };
    // A pattern must cover the whole name: *.scrip fails because the final t is left over. In
    // **l*n*.script the stars take "a-", "au" and "ch" of a-launch.script, while b-lobby.script
    // drops out for having no n after its l. A star may match nothing, as in a-launch.scrip*t.
    const Case cases[] = {
        {"*-*.script", {"a-launch.script", "b-lobby.script", "lobby-long-name-of-a-screen.script"}},
        {"**l*n*.script", {"a-launch.script", "lobby-long-name-of-a-screen.script"}},
        {"b*", {"b-lobby.script"}},
        {"*.scrip", {}},
        {"a-launch.scrip*t", {"a-launch.script"}},
        // Each star of a long run may match nothing; a hopeless one fails at once.
        {std::string(60, '*') + "#", {}},
        {std::string(60, '*') + "screen.script", {"lobby-long-name-of-a-screen.script"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        auto parsed = ParseScript("include " + c.pattern + "\n", (dir / "top.script").string());
        std::vector<std::string> seen;
        for (const auto& cmd : parsed.commands) seen.push_back(fs::path(cmd.file).filename().string());
        EXPECT_EQ(seen, c.files);
        // A pattern without matches must be an error, not a silently empty include, and one with
        // matches must give none.
        EXPECT_EQ(static_cast<bool>(parsed.error), c.files.empty());
    }
    fs::remove_all(dir);
}

}  // namespace
