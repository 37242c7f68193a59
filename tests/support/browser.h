// Pages opened in headless Chromium: the DOM it built from a page, after the page's own script
// and any script a test adds to a copy of it. Tests of this kind skip themselves, saying so, on a
// machine without Chromium.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture.h"

namespace travex::testing {

// Chromium's path: TRAVEX_CHROMIUM, else the first found; empty when there is none.
std::string find_chromium();

// The DOM that Chromium builds from `page` (a path in `dir`, with any "#fragment") in a window
// `width` pixels wide, with `flags` added to its command line; empty when it failed or hung.
std::string dump_dom(const std::string& chromium, const ScratchDir& dir, const std::string& page,
                     int width = 1200, const std::vector<std::string>& flags = {});

// Runs `script` in a copy of `page`, after the page's own, with every error the page raises
// recorded on the root element as data-errors; the DOM after it.
std::string dom_after(const std::string& chromium, const ScratchDir& dir, const std::string& page,
                      const std::string& script, const std::vector<std::string>& flags = {});

// A script's function for the rows of a table of files that a visitor sees, in their order:
// `shown(part)` gives each one's `part` (a function of the row), joined by spaces.
inline constexpr const char* kShownRows = R"(
    function shown(part) {
      return Array.prototype.filter.call(document.querySelectorAll('table.files tbody tr'),
          function (r) { return r.checkVisibility(); }).map(part).join(' ');
    }
    function names() { return shown(function (r) { return r.querySelector('td.f').textContent; }); }
    function ids() { return shown(function (r) { return r.id; }); }
)";

// The value of the first attribute `name` in `dom`, or "(none)".
std::string attribute(const std::string& dom, const std::string& name);
std::size_t count(const std::string& text, const std::string& what);

class Browser : public ::testing::Test {
  protected:
    void SetUp() override;
    std::string chromium;
};

}  // namespace travex::testing
