// What the build makes of a page's script or style sheet before it goes into the program: the
// same code without its comments and without the blanks that nothing needs, so that the pages
// carry readable sources at the size of hand-packed ones.
#pragma once

#include <string>
#include <string_view>

namespace travex::tools {

enum class AssetKind { script, style };

// `source` stripped; false with `why` where it cannot be set into a page as it stands: an
// unended string, comment or expression, or "</" (which would end the element it is in).
bool strip_asset(std::string_view source, AssetKind kind, std::string& out, std::string& why);

}  // namespace travex::tools
