// The build's stripping of the pages' scripts and style sheet: what it keeps is the same code,
// strings, expressions and empty statements included, and what cannot go into a page is refused.
#include "strip_asset.h"

#include <gtest/gtest.h>

namespace travex::tools {
namespace {

// Several cases turn on what stands before a mark. The blank in "a- -1" stays because "--" would
// be a decrement, and a "/" divides after `b` but begins an expression after `return`. In
// "if(a)var b=1;var c=2;" the declarations are not joined, since `c` would then fall under the
// `if`.
TEST(StripAsset, KeepsTheCodeAndDropsWhatNothingNeeds) {
    struct Case {
        AssetKind kind;
        const char* source;
        const char* stripped;
    } cases[] = {
        {AssetKind::script, "// a comment\nvar a = 1; /* another */\nvar b = a - -1;\n",
         "var a=1,b=a- -1;"},
        {AssetKind::script, "x = 'a  b'; y = \"// not a comment\"; z = `t  ${1}`;",
         "x='a  b';y=\"// not a comment\";z=`t  ${1}`;"},
        {AssetKind::script, "a = b / 2 / c; d = /[/ ]+\\//g.test(e); return /x/;",
         "a=b/2/c;d=/[/ ]+\\//g.test(e);return/x/;"},
        {AssetKind::script, "function f() {\n    while (g());\n    for (;;) { h(); }\n}",
         "function f(){while(g());for(;;){h()}}"},
        {AssetKind::script, "if (a) var b = 1;\nvar c = 2;\nfor (var i = 0; i < 2; i++) i++;",
         "if(a)var b=1;var c=2;for(var i=0;i<2;i++)i++;"},
        {AssetKind::script, "var f = function () { var g = 1; return g; };\nvar h = i ++ + j;",
         "var f=function(){var g=1;return g},h=i++ +j;"},
        {AssetKind::style,
         "/* c */\ntable.files .f, a > b {\n    color: #fff;\n    margin: 0 auto;\n}\n",
         "table.files .f,a>b{color:#fff;margin:0 auto}"},
        {AssetKind::style,
         "a::after { content: \" \\25B2\"; }\n@media (max-width: 40em) { p { x: y } }",
         "a::after{content:\" \\25B2\"}@media (max-width:40em){p{x:y}}"},
    };
    for (const Case& c : cases) {
        std::string out, why;
        // Stops the test at a refused source, whose output is not worth comparing, while a wrong
        // output below lets the other cases run.
        ASSERT_TRUE(strip_asset(c.source, c.kind, out, why)) << c.source << ": " << why;
        EXPECT_EQ(out, c.stripped) << c.source;
    }
}

TEST(StripAsset, RefusesWhatCannotGoIntoAPage) {
    // The string, the comment and the expression left open fail while they are copied. "</script>"
    // and "<!--" are whole strings that copy well and are caught by the search of the finished
    // output.
    for (const char* source :
         {"a = '</script>';", "a = 'open;", "/* open", "a = (/open;", "b = '<!--';"}) {
        std::string out, why;
        EXPECT_FALSE(strip_asset(source, AssetKind::script, out, why)) << source << ": " << out;
        EXPECT_FALSE(why.empty()) << source;
    }
}

}  // namespace
}  // namespace travex::tools
