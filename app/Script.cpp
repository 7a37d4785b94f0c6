/*
 * Turns script text into a flat, ordered list of commands. Each line is split into words, checked
 * against the form its first word asks for, and becomes either a ScriptCommand or a ScriptError
 * carrying line and file. An include line is replaced on the spot by the commands of the files it
 * names, through recursion that shares one result and one stack of open files. The first error
 * stops everything, but commands gathered before it stay in the result, so a caller has to look at
 * the error before running them.
 */
#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/LayoutCheck.h"

namespace runner {
namespace {

// The whole word must be a number: "12px" fails because strtod stops at the p. An empty word is
// refused first, since strtod would stop at its end at once and it would pass as 0. The isfinite
// test is needed because strtod accepts "nan" and "inf" and turns 1e999 into infinity.
bool Number(const std::string& word, double& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

// Puts single blanks between the words, so a run of blanks outside quotes shrinks to one, while
// blanks inside a quoted word survive.
std::string Join(const std::vector<std::string>& words, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
    return out;
}

// The shape picks the argument check in ParseScriptLine, and usage is the text shown when that
// check fails. Verbs with a second keyword or their own argument layout (dump, check, expect,
// record) are handled before the table is consulted.
struct CommandForm {
    Cmd cmd;
    enum Shape { None, Seconds, Point, Rest, Clock, File, HostAnswer } shape;
    const char* usage;
};

const std::map<std::string, CommandForm>& Commands() {
    static const std::map<std::string, CommandForm> table = {
        {"wait", {Cmd::Wait, CommandForm::Seconds, "wait SECONDS"}},
        {"tap", {Cmd::Tap, CommandForm::Point, "tap X Y"}},
        {"press", {Cmd::Press, CommandForm::Point, "press X Y"}},
        {"move", {Cmd::Move, CommandForm::Point, "move X Y"}},
        {"release", {Cmd::Release, CommandForm::Point, "release X Y"}},
        {"tapimage", {Cmd::TapImage, CommandForm::Rest, "tapimage NAME"}},
        {"taptext", {Cmd::TapText, CommandForm::Rest, "taptext TEXT"}},
        {"back", {Cmd::Back, CommandForm::None, "back"}},
        {"background", {Cmd::Background, CommandForm::None, "background"}},
        {"foreground", {Cmd::Foreground, CommandForm::None, "foreground"}},
        {"clock", {Cmd::ClockSet, CommandForm::Clock, "clock +SECONDS | clock EPOCH"}},
        {"host", {Cmd::Host, CommandForm::HostAnswer, "host METHOD ANSWER"}},
        {"shot", {Cmd::Shot, CommandForm::File, "shot FILE"}},
        {"restart", {Cmd::Restart, CommandForm::None, "restart"}},
        {"quit", {Cmd::Quit, CommandForm::None, "quit"}},
    };
    return table;
}

}  // namespace

// Splits at blanks; double quotes keep blanks inside a word and allow an empty one. A # starts a
// comment only where a word could begin: `tap 10 20 # go` gives three words, while `a#b` stays
// one. On false, words may hold those read before the fault; error may be null.
bool SplitWords(const std::string& text, std::vector<std::string>& words, std::string* error) {
    words.clear();
    std::size_t i = 0, n = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < n) {
        while (i < n && blank(text[i])) ++i;
        if (i >= n || text[i] == '#') break;
        std::string word;
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash escapes only a quote or another backslash. Before any other
                // character it stays in the word as typed.
                if (c == '\\' && i < n && (text[i] == '"' || text[i] == '\\')) c = text[i++];
                word += c;
            }
            if (!closed) {
                if (error) *error = "unterminated quote";
                return false;
            }
            // Without this test `"ab"cd` would silently become two words.
            if (i < n && !blank(text[i]) && text[i] != '#') {
                if (error) *error = "a blank must follow a closing quote";
                return false;
            }
        } else {
            while (i < n && !blank(text[i])) word += text[i++];
        }
        words.push_back(word);
    }
    return true;
}

// An empty result means two things: a blank or comment line, which leaves error untouched, or a
// bad line, which fills it. A caller that must tell them apart has to preset error and look for a
// change. The file in the error is left empty for the caller to fill in.
std::optional<ScriptCommand> ParseScriptLine(const std::string& text, int line, ScriptError* error) {
    auto fail = [&](const std::string& message) -> std::optional<ScriptCommand> {
        if (error) *error = {line, message, ""};
        return std::nullopt;
    };
    std::vector<std::string> w;
    std::string splitError;
    if (!SplitWords(text, w, &splitError)) return fail(splitError);
    if (w.empty()) return std::nullopt;

    ScriptCommand c;
    c.line = line;
    c.source = text;
    const std::string& verb = w[0];

    if (verb == "dump") {
        static const std::map<std::string, Cmd> kinds = {{"tree", Cmd::DumpTree},
                                                         {"records", Cmd::DumpRecords},
                                                         {"host", Cmd::DumpHost},
                                                         {"screen", Cmd::DumpScreen}};
        // The kind is looked up here first because at() below throws on an unknown key.
        if (w.size() < 2 || !kinds.count(w[1]) || w.size() > 3)
            return fail("usage: dump tree|records|host|screen [FILE]");
        c.cmd = kinds.at(w[1]);
        if (w.size() == 3) c.args.push_back(w[2]);
        return c;
    }
    if (verb == "check") {
        if (w.size() < 2 || w[1] != "screen") return fail("usage: check screen [SCREEN]");
        c.cmd = Cmd::CheckScreen;
        if (w.size() > 2) c.args = {Join(w, 2)};
        return c;
    }
    if (verb == "expect") {
        static const std::map<std::string, Cmd> kinds = {
            {"image", Cmd::ExpectImage},   {"noimage", Cmd::ExpectNoImage}, {"text", Cmd::ExpectText},
            {"notext", Cmd::ExpectNoText}, {"record", Cmd::ExpectRecord},   {"message", Cmd::ExpectMessage},
            {"host", Cmd::ExpectHost},     {"clean", Cmd::ExpectClean},     {"at", Cmd::ExpectAt}};
        if (w.size() < 2 || !kinds.count(w[1]))
            return fail(
                "usage: expect image|noimage|text|notext|message ..., expect clean [SCREEN], expect at NAME "
                "X Y, "
                "expect record "
                "KEY "
                "MEMBER VALUE or expect host METHOD [ARG]...");
        c.cmd = kinds.at(w[1]);
        if (c.cmd == Cmd::ExpectClean) {
            if (w.size() > 2) c.args = {Join(w, 2)};
        } else if (c.cmd == Cmd::ExpectHost) {
            if (w.size() < 3 || w[2].empty()) return fail("usage: expect host METHOD [ARG]...");
            // The arguments stay separate words here instead of being joined, so a quoted argument
            // with blanks still counts as one.
            c.args.assign(w.begin() + 2, w.end());
        } else if (c.cmd == Cmd::ExpectAt) {
            double x = 0, y = 0;
            // The name must be one word, so a name with blanks needs quotes: `expect at "big door"
            // 10 20` has five words and passes.
            if (w.size() != 5 || w[2].empty() || !Number(w[3], x) || !Number(w[4], y))
                return fail("usage: expect at NAME X Y");
            c.args = {w[2]};
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
        } else if (c.cmd == Cmd::ExpectRecord) {
            if (w.size() < 5) return fail("usage: expect record KEY MEMBER VALUE");
            // Only the value may run over several words: `expect record k m 1 2` gives "k", "m"
            // and "1 2".
            c.args = {w[2], w[3], Join(w, 4)};
        } else {
            if (w.size() < 3)
                return fail(
                    "usage: expect " + w[1] +
                    (w[1].find("text") != std::string::npos || w[1] == "message" ? " TEXT" : " NAME"));
            c.args = {Join(w, 2)};
        }
        return c;
    }

    if (verb == "record") {
        if (w.size() < 4 || w[1].empty() || w[2].empty()) return fail("usage: record KEY MEMBER VALUE");
        c.cmd = Cmd::Record;
        c.args = {w[1], w[2], Join(w, 3)};
        return c;
    }

    auto it = Commands().find(verb);
    if (it == Commands().end()) return fail("unknown command \"" + verb + "\"");
    const CommandForm& form = it->second;
    c.cmd = form.cmd;
    auto usage = [&] { return fail(std::string("usage: ") + form.usage); };
    switch (form.shape) {
        case CommandForm::None:
            if (w.size() != 1) return usage();
            break;
        case CommandForm::Seconds:
            // The upper bound is seven days, 604800 seconds.
            if (w.size() != 2 || !Number(w[1], c.number) || c.number < 0 || c.number > 86400 * 7)
                return usage();
            break;
        case CommandForm::Point: {
            double x = 0, y = 0;
            if (w.size() != 3 || !Number(w[1], x) || !Number(w[2], y)) return usage();
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
            break;
        }
        case CommandForm::Rest:
            if (w.size() < 2) return usage();
            c.args = {Join(w, 1)};
            break;
        case CommandForm::Clock: {
            if (w.size() != 2) return usage();
            const std::string& v = w[1];
            double n = 0;
            // Only whole numbers pass, and up to 1e15 a double holds each of them exactly.
            if (!Number(v, n) || n != std::floor(n) || std::fabs(n) > 1e15) return usage();
            // The sign as written decides, not the value: "+30" and "-30" move the clock by that
            // much, while "30" sets it to 30. The negative test below still matters for a quoted
            // word such as " -5", whose first character is a blank.
            if (v[0] == '+' || v[0] == '-') {
                c.cmd = Cmd::ClockAdvance;
            } else if (n < 0) {
                return usage();
            }
            c.number = n;
            break;
        }
        case CommandForm::File:
            if (w.size() != 2 || w[1].empty()) return usage();
            c.args = {w[1]};
            break;
        case CommandForm::HostAnswer:
            if (w.size() < 3 || w[1].empty()) return usage();
            c.args = {w[1], Join(w, 2)};
            break;
    }
    return c;
}

namespace {

// Counts the open files including a named top script, which therefore leaves room for 15 nested
// includes below it.
constexpr int kMaxIncludeDepth = 16;

bool ReadFile(const std::string& path, std::string& text) {
    // Binary mode keeps the bytes as they are; a carriage return left at a line's end is dropped
    // later, as SplitWords takes it for a blank.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// The include line's file name, or "" when the line is no include.
bool IncludeTarget(const std::string& text, std::string& target, std::string* error) {
    std::vector<std::string> w;
    // A line that cannot be split counts as no include, so that ParseScriptLine meets it next and
    // reports the quoting error. A malformed include does return true, with error set.
    if (!SplitWords(text, w, nullptr) || w.empty() || w[0] != "include") return false;
    if (w.size() != 2 || w[1].empty()) {
        *error = "usage: include FILE";
    } else {
        target = w[1];
    }
    return true;
}

// The files an include names: the path itself, or with a '*' in its last
// part every matching file of that folder in name order; false when a
// pattern matches nothing.
bool ExpandInclude(const std::filesystem::path& p, std::vector<std::string>& out) {
    const std::string pattern = p.filename().string();
    // A plain path is passed on without checking that it exists; reading it later brings that to
    // light. A '*' in a folder name is not expanded.
    if (pattern.find('*') == std::string::npos) {
        out.push_back(p.string());
        return true;
    }
    std::error_code ec;
    const std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
    // With the error code, a folder that cannot be opened yields no entries, which ends as
    // "matches nothing" instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file(ec) && WildcardMatch(pattern, name)) out.push_back((dir / name).string());
    }
    // Directory order is unspecified, and the commands must come out the same on each run. Names
    // compare character by character, so "10" sorts before "2".
    std::sort(out.begin(), out.end());
    return !out.empty();
}

// Appends the commands of one text to out and calls itself for includes. The stack holds the files
// now being parsed, outermost first, and is back to its former state after each include that
// returns.
void ParseInto(const std::string& text, const std::string& file, std::vector<std::string>& stack,
               ParsedScript& out) {
    std::size_t start = 0;
    int line = 0;
    // The <= lets the last line through when no newline ends it; text that does end in one gets an
    // extra empty line, which yields no command.
    while (start <= text.size() && !out.error) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++line;
        const std::string lineText = text.substr(start, end - start);
        start = end + 1;

        std::string target, includeError;
        if (IncludeTarget(lineText, target, &includeError)) {
            auto fail = [&](const std::string& m) { out.error = ScriptError{line, m, file}; };
            if (!includeError.empty()) return fail(includeError);
            std::filesystem::path p(target);
            // A relative target is taken from the including script's folder, so scripts can
            // include their neighbours whatever the current folder is. Text without a file name
            // falls back to the current folder.
            if (p.is_relative() && !file.empty()) p = std::filesystem::path(file).parent_path() / p;
            std::vector<std::string> paths;
            if (!ExpandInclude(p.lexically_normal(), paths)) return fail("no script matches " + p.string());
            for (const std::string& path : paths) {
                if (static_cast<int>(stack.size()) >= kMaxIncludeDepth)
                    return fail("includes nested too deep");
                std::error_code ec;
                // Compares the files themselves, so two spellings of one path still count as a
                // cycle. Only open files are checked: including the same file twice in a row is
                // fine, but a pattern that matches the including script itself fails.
                for (const std::string& open : stack)
                    if (std::filesystem::equivalent(open, path, ec)) return fail("include cycle: " + path);
                std::string included;
                if (!ReadFile(path, included)) return fail("cannot read the included script " + path);
                stack.push_back(path);
                ParseInto(included, path, stack, out);
                stack.pop_back();
                // The error already names the included file and its line, so it is kept as it is.
                if (out.error) return;
            }
            continue;
        }

        ScriptError error;
        // Lines are counted from 1, so 0 can stand for "no error" and tell a blank line from a bad
        // one.
        error.line = 0;
        auto cmd = ParseScriptLine(lineText, line, &error);
        if (error.line) {
            error.file = file;
            out.error = error;
            return;
        }
        if (cmd) {
            cmd->file = file;
            out.commands.push_back(*cmd);
        }
    }
}

}  // namespace

ParsedScript ParseScript(const std::string& text, const std::string& file) {
    ParsedScript out;
    std::vector<std::string> stack;
    // The top script goes on the stack too, so that an include leading back to it is caught as a
    // cycle.
    if (!file.empty()) stack.push_back(file);
    ParseInto(text, file, stack, out);
    return out;
}

// False means only that the file could not be read, and out is then unchanged. A script with a bad
// line still returns true, with the fault in out.error.
bool ParseScriptFile(const std::string& path, ParsedScript& out) {
    std::string text;
    if (!ReadFile(path, text)) return false;
    out = ParseScript(text, path);
    return true;
}

}  // namespace runner
