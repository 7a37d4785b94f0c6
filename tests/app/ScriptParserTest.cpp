// The runner's script language: good lines and the errors of bad ones.

#include <gtest/gtest.h>

#include "app/Script.h"

using namespace runner;

namespace {

TEST(ScriptParser, GoodLines) {
    struct Case {
        const char* line;
        Cmd cmd;
        double number;
        float x, y;
        std::vector<std::string> args;
    };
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
        {"host LoadDataSuccess {\"Energy\": {}}", Cmd::Host, 0, 0, 0, {"LoadDataSuccess", "{\"Energy\": {}}"}},
        {"shot out/lobby.png", Cmd::Shot, 0, 0, 0, {"out/lobby.png"}},
        {"dump tree", Cmd::DumpTree, 0, 0, 0, {}},
        {"dump records rec.txt", Cmd::DumpRecords, 0, 0, 0, {"rec.txt"}},
        {"dump host", Cmd::DumpHost, 0, 0, 0, {}},
        {"expect image portal.png", Cmd::ExpectImage, 0, 0, 0, {"portal.png"}},
        {"expect noimage portal.png", Cmd::ExpectNoImage, 0, 0, 0, {"portal.png"}},
        {"expect text You got 25 gems!", Cmd::ExpectText, 0, 0, 0, {"You got 25 gems!"}},
        {"expect notext \"a \\\"q\\\" b\"", Cmd::ExpectNoText, 0, 0, 0, {"a \"q\" b"}},
        {"expect record Money nCash 25", Cmd::ExpectRecord, 0, 0, 0, {"Money", "nCash", "25"}},
        {"expect record GameHelper strUserId desk 1", Cmd::ExpectRecord, 0, 0, 0, {"GameHelper", "strUserId", "desk 1"}},
        {"quit", Cmd::Quit, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptError error;
        auto cmd = ParseScriptLine(c.line, 7, &error);
        ASSERT_TRUE(cmd.has_value()) << error.message;
        EXPECT_EQ(cmd->cmd, c.cmd);
        EXPECT_EQ(cmd->line, 7);
        EXPECT_DOUBLE_EQ(cmd->number, c.number);
        EXPECT_FLOAT_EQ(cmd->x, c.x);
        EXPECT_FLOAT_EQ(cmd->y, c.y);
        EXPECT_EQ(cmd->args, c.args);
    }
}

TEST(ScriptParser, BadLinesNameTheProblem) {
    struct Case {
        const char* line;
        const char* message;  // part of the message
    };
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
        {"expect image", "usage: expect image NAME"},
        {"expect text", "usage: expect text TEXT"},
        {"expect sound btn1.wav", "usage: expect"},
        {"expect record Money nCash", "usage: expect record KEY MEMBER VALUE"},
        {"taptext \"open", "unterminated quote"},
        {"taptext \"a\"b", "a blank must follow a closing quote"},
        {"quit now", "usage: quit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptError error;
        EXPECT_FALSE(ParseScriptLine(c.line, 12, &error).has_value());
        EXPECT_EQ(error.line, 12);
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

    EXPECT_TRUE(ParseScript("").commands.empty());
    EXPECT_FALSE(ParseScript("").error);
}

}  // namespace
