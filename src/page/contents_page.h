// The contents page of an area, area<n>-contents.htm: each archive of the area under its own
// heading, with the members its headers list and the FILE_ID.DIZ it carries, as the board's
// archive view shows them; and the note an area page's row gives of its archive.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "archive/contents.h"
#include "page/board_frame.h"
#include "page/board_page.h"

namespace travex {

// "area<n>-contents.htm".
std::string contents_page_of(long area);

// An archive of the area: its row, and what it holds; `id` is its row's id on the area page,
// which its heading has too.
struct ArchiveShown {
    const BoardRow* row;
    const Contents* contents;
    std::string id;
};
// The page of the archives of the area whose page is `area_page`, which it links back to.
void append_contents_page(Text& out, const BoardSummary& summary, std::string_view area_page,
                          std::span<const ArchiveShown> archives, const Template& head,
                          const Template& foot);

// What a row tells of its archive, in its name cell: "contents, 12 files" linking its entry on
// the contents page `page`, or "contents unreadable".
// What an archive holds, in words: "3 files, 1 folder" (folders are the distinct directories of
// the members' paths, given or implied); of one whose contents were cut, "120000 files" as its
// directory counts them or "at least 131073 files" where nothing does.
Text contents_count_text(const Contents& contents);
void append_contents_note(Text& out, const Contents& contents, std::string_view page,
                          std::string_view id);

// A member's name as text: UTF-8 as it is, or the code page's characters, control characters
// as the Unicode control pictures, & < > " as entities.
void append_member_name(Text& out, std::string_view name, bool utf8, int code_page);

}  // namespace travex
