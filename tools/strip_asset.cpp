#include "strip_asset.h"

#include <cstring>
#include <vector>

namespace travex::tools {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool is_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

struct Stripper {
    std::string_view in;
    std::size_t at = 0;
    std::string& out;
    std::string& why;

    bool fail(const char* what) {
        why = std::string(what) + " at byte " + std::to_string(at);
        return false;
    }
    // Skips a comment at `at`; whether there was one. `ok` is false for one without its end.
    bool comment(bool line_comments, bool& ok) {
        ok = true;
        if (at + 1 >= in.size() || in[at] != '/') return false;
        if (line_comments && in[at + 1] == '/') {
            const std::size_t end = in.find('\n', at);
            at = end == std::string_view::npos ? in.size() : end;
            return true;
        }
        if (in[at + 1] != '*') return false;
        const std::size_t end = in.find("*/", at + 2);
        if (end == std::string_view::npos) return ok = fail("a comment without its end"), true;
        at = end + 2;
        return true;
    }
    // Passes over a blank or a comment at `at`, which `blank` then notes; whether there was one.
    bool passed_over(bool line_comments, bool& blank, bool& ok) {
        ok = true;
        if (is_blank(in[at])) {
            ++at;
        } else if (!comment(line_comments, ok)) {
            return false;
        }
        blank = true;
        return true;
    }
    // Copies the string or template that begins at `at`, as it stands.
    bool quoted() {
        const char quote = in[at];
        const std::size_t start = at++;
        for (; at < in.size(); ++at) {
            if (in[at] == '\\') {
                ++at;
            } else if (in[at] == quote) {
                out.append(in.substr(start, ++at - start));
                return true;
            } else if (in[at] == '\n' && quote != '`') {
                break;
            }
        }
        at = start;
        return fail("a string without its end");
    }
    // Copies the regular expression that begins at `at`, with its flags.
    bool expression() {
        const std::size_t start = at++;
        bool in_class = false;
        for (; at < in.size() && in[at] != '\n'; ++at) {
            if (in[at] == '\\') {
                ++at;
            } else if (in[at] == '[') {
                in_class = true;
            } else if (in[at] == ']') {
                in_class = false;
            } else if (in[at] == '/' && !in_class) {
                for (++at; at < in.size() && is_word(in[at]);) ++at;
                out.append(in.substr(start, at - start));
                return true;
            }
        }
        at = start;
        return fail("a regular expression without its end");
    }
};

// Whether a "/" after what `out` ends with begins a regular expression rather than divides.
bool expression_may_begin(const std::string& out) {
    if (out.empty()) return true;
    if (std::strchr("(,=:[!&|?{};+-*%<>~^", out.back()) != nullptr) return true;
    std::size_t start = out.size();
    while (start > 0 && is_word(out[start - 1])) --start;
    const std::string_view word = std::string_view(out).substr(start);
    for (const char* keyword : {"return", "typeof", "case", "do", "else", "in", "of", "new",
                                "delete", "void", "throw", "instanceof"}) {
        if (word == keyword) return true;
    }
    return false;
}

// Besides blanks, two things go that nothing needs: the "var" of a declaration that follows
// another in the same block ("var a=1;var b=2;" is "var a=1,b=2;"), and a semicolon before a
// "}", unless it is an empty statement after a loop's or an if's head.
struct ScriptShape {
    std::vector<bool> heads;  // by open bracket: whether it is the head of for, while, if or with
    std::size_t depth = 0;
    std::vector<std::size_t> vars;            // the depths of the declarations open, innermost last
    std::size_t var_depth = 0;                // of the last declaration ended
    std::size_t var_end = std::string::npos;  // where its ";" is
    std::size_t after_head = std::string::npos;      // where the character after a head goes
    std::size_t kept_semicolon = std::string::npos;  // where an empty statement's ";" is
};

bool at_statement_start(const std::string& out) {
    return out.empty() || std::strchr(";{}", out.back()) != nullptr;
}

void copy_word(Stripper& s, ScriptShape& shape) {
    std::size_t end = s.at;
    while (end < s.in.size() && is_word(s.in[end])) ++end;
    const std::string_view word = s.in.substr(s.at, end - s.at);
    s.at = end;
    if (word == "var" && at_statement_start(s.out)) {
        if (shape.var_end != std::string::npos && shape.var_end + 1 == s.out.size() &&
            shape.var_depth == shape.depth) {
            s.out.back() = ',';
            while (s.at < s.in.size() && is_blank(s.in[s.at])) ++s.at;
            shape.vars.push_back(shape.depth);
            return;
        }
        shape.vars.push_back(shape.depth);
    }
    s.out.append(word);
}

void copy_mark(Stripper& s, ScriptShape& shape, char c) {
    if (c == '(' || c == '[' || c == '{') {
        std::size_t start = s.out.size();
        while (start > 0 && is_word(s.out[start - 1])) --start;
        const std::string_view before = std::string_view(s.out).substr(start);
        shape.heads.push_back(c == '(' && (before == "for" || before == "while" || before == "if" ||
                                           before == "with"));
        ++shape.depth;
    } else if (c == ')' || c == ']' || c == '}') {
        if (c == '}' && !s.out.empty() && s.out.back() == ';' &&
            shape.kept_semicolon + 1 != s.out.size()) {
            s.out.pop_back();
        }
        if (!shape.heads.empty()) {
            if (shape.heads.back()) shape.after_head = s.out.size() + 1;
            shape.heads.pop_back();
        }
        if (shape.depth > 0) --shape.depth;
    } else if (c == ';') {
        if (shape.after_head == s.out.size()) shape.kept_semicolon = s.out.size();
        if (!shape.vars.empty() && shape.vars.back() == shape.depth) {
            shape.vars.pop_back();
            shape.var_depth = shape.depth;
            shape.var_end = s.out.size();
        }
    }
    s.out += c;
    ++s.at;
}

bool strip_script(Stripper& s) {
    ScriptShape shape;
    bool blank = false;
    while (s.at < s.in.size()) {
        bool ok = true;
        if (s.passed_over(true, blank, ok)) {
            if (!ok) return false;
            continue;
        }
        const char c = s.in[s.at];
        // Two words, or "+ +" and "- -", are kept apart by one blank; nothing else needs one.
        if (blank && !s.out.empty()) {
            const char last = s.out.back();
            if ((is_word(last) && is_word(c)) || (last == '+' && c == '+') ||
                (last == '-' && c == '-')) {
                s.out += ' ';
            }
        }
        blank = false;
        if (c == '\'' || c == '"' || c == '`') {
            if (!s.quoted()) return false;
        } else if (c == '/' && expression_may_begin(s.out)) {
            if (!s.expression()) return false;
        } else if (is_word(c)) {
            copy_word(s, shape);
        } else {
            copy_mark(s, shape, c);
        }
    }
    return true;
}

bool strip_style(Stripper& s) {
    bool blank = false;
    while (s.at < s.in.size()) {
        bool ok = true;
        if (s.passed_over(false, blank, ok)) {
            if (!ok) return false;
            continue;
        }
        const char c = s.in[s.at];
        // A blank between two parts of a selector or a value is kept; one beside a bracket,
        // a colon, a semicolon, a comma or a ">" is not.
        if (blank && !s.out.empty() && std::strchr("{};:,>", s.out.back()) == nullptr &&
            std::strchr("{};,>", c) == nullptr) {
            s.out += ' ';
        }
        blank = false;
        if (c == '\'' || c == '"') {
            if (!s.quoted()) return false;
        } else {
            if (c == '}' && !s.out.empty() && s.out.back() == ';') s.out.pop_back();
            s.out += c;
            ++s.at;
        }
    }
    return true;
}

}  // namespace

bool strip_asset(std::string_view source, AssetKind kind, std::string& out, std::string& why) {
    out.clear();
    Stripper s{source, 0, out, why};
    if (!(kind == AssetKind::script ? strip_script(s) : strip_style(s))) return false;
    for (const char* ends : {"</", "<!--"}) {
        if (out.find(ends) != std::string::npos) {
            why = std::string("\"") + ends + "\", which would end the page's element, is in it";
            return false;
        }
    }
    return true;
}

}  // namespace travex::tools
