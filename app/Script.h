#pragma once
// The runner's script language: one command a line, `#` starts a comment
// (outside quotes, at the start of a word). Words are separated by blanks;
// a word in double quotes may hold blanks, `#`, \" and \\. Where a command
// ends in a TEXT, NAME, ANSWER or VALUE, the rest of the line is taken (its
// words joined by one blank), or one quoted word.
//
//   wait SECONDS                 run the game for that much game time
//   tap X Y                      press and release (design points, origin bottom left)
//   press X Y / move X Y / release X Y
//   tapimage NAME                tap the centre of the topmost visible node showing the image
//   taptext TEXT                 likewise for a label with exactly that text
//   back                         the back key
//   background / foreground      the app leaves / returns to the screen
//   clock +SECONDS | -SECONDS    move the wall clock by that much
//   clock EPOCH                  set the wall clock
//   host METHOD ANSWER           script a host answer ("default" restores it,
//                                "missing" removes the method)
//   shot FILE                    screenshot (PNG)
//   dump tree|records|host|screen [FILE]
//   check screen [SCREEN]        print what the layout check finds (LayoutCheck.h),
//                                reviewed cases marked
//   expect clean [SCREEN]        the layout check finds nothing but reviewed cases
//                                (SCREEN names the screen for the reviewed list;
//                                default: the running scene's kind)
//   expect image NAME | noimage NAME | text TEXT | notext TEXT
//   expect message TEXT          a message box with exactly that text was shown in this run
//   expect host METHOD [ARG]...  the host's METHOD was called in this run (with exactly
//                                those arguments; a '*' in an ARG matches any run of
//                                characters)
//   expect record KEY MEMBER VALUE   (MEMBER may be a path: a.b, list.0.c)
//   record KEY MEMBER VALUE      change one member of a stored record (VALUE is
//                                JSON; text that is not JSON is taken as a text)
//   restart                      end the app as a killed process would (no
//                                background save), then launch it again; after
//                                the app closed itself the script goes on with
//                                a background and a restart
//   include FILE                 the commands of another script, FILE relative
//                                to the including script (resolved when parsed);
//                                a '*' in the file name includes every match in
//                                name order (include demo/*.script)
//   quit

#include <optional>
#include <string>
#include <vector>

namespace runner {

enum class Cmd {
    Wait,
    Tap,
    Press,
    Move,
    Release,
    TapImage,
    TapText,
    Back,
    Background,
    Foreground,
    ClockAdvance,
    ClockSet,
    Host,
    Shot,
    DumpTree,
    DumpRecords,
    DumpHost,
    DumpScreen,
    CheckScreen,
    ExpectImage,
    ExpectNoImage,
    ExpectText,
    ExpectNoText,
    ExpectRecord,
    ExpectMessage,
    ExpectHost,
    ExpectClean,
    ExpectAt,
    Record,
    Restart,
    Quit,
};

struct ScriptCommand {
    Cmd cmd = Cmd::Quit;
    int line = 0;                   // 1-based
    std::string source;             // the line as written
    std::string file;               // the script the line is in ("" = the text given to ParseScript)
    double number = 0;              // wait seconds, clock seconds or epoch
    float x = 0, y = 0;             // touches
    std::vector<std::string> args;  // names, texts, files, KEY MEMBER VALUE, METHOD ANSWER, METHOD ARG...
};

struct ScriptError {
    int line = 0;
    std::string message;
    std::string file;  // the script holding the line ("" = the text given to ParseScript)
};

// Parses one line. Returns nullopt for a blank or comment-only line; sets
// *error (and returns nullopt) for a malformed one.
std::optional<ScriptCommand> ParseScriptLine(const std::string& text, int line, ScriptError* error);

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;  // the first malformed line
};
// Parses a whole script. `include FILE` lines are replaced by the commands of
// FILE, read relative to the folder of `file` (the current folder when it is
// empty); an unreadable file, an include cycle or more than 16 nested
// includes is an error of the including line.
ParsedScript ParseScript(const std::string& text, const std::string& file = "");
// Reads and parses a script file; false (nothing parsed) when it cannot be read.
bool ParseScriptFile(const std::string& path, ParsedScript& out);

// The words of a line (quotes removed), without its comment; false with a
// message for an unterminated quote.
bool SplitWords(const std::string& text, std::vector<std::string>& words, std::string* error);

}  // namespace runner
