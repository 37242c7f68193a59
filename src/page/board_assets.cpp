#include "page/board_assets.h"

#include <string>

#include "page/screen_text.h"

namespace travex {

namespace {

// Both are made at build time from src/page/assets/board.css and board.js.
constexpr const char* kStyle =
#include "board.css.inc"
    ;
constexpr const char* kScript =
#include "board.js.inc"
    ;

}  // namespace

const char* board_style() {
    // The screen of a DIZ in colour, whose palette is worked out for its contrast.
    static const std::string style = [] {
        return "<style>" + std::string(kStyle) + screen_style() + "</style>";
    }();
    return style.c_str();
}

const char* board_script() {
    static const std::string script = "<script>" + std::string(kScript) + "</script>";
    return script.c_str();
}

}  // namespace travex
