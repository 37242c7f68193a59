#include "run/board.h"

#include "area/area_record.h"
#include "host/process.h"
#include "run/page_sources.h"

namespace travex {

namespace {

// A page of the board opened beside its templates, both read: ready to be rendered whole.
OpenedPage open_whole(RunState& run, Board& board, const DosName& name, const char* head,
                      const char* foot, std::string_view what) {
    OpenedPage page =
        open_beside_templates(run, board.templates, name, head, foot, {config_file()}, what);
    read_foot(run, board.templates, page);
    return page;
}

void hand_over(OpenedPage& page, Text& bytes, Publication& publication, Rank rank) {
    page.file.put(bytes);
    publication.add(page.file, rank);
    bytes.clear();
}

void write_all_files(RunState& run, Board& board, Publication& publication) {
    const std::size_t pages = all_files_pages(board.files.rows.size());
    Text out;
    for (std::size_t number = 1; number <= pages; ++number) {
        const std::string leaf = all_files_page(number);
        OpenedPage page = open_whole(run, board, made_name(board.directory, leaf), kHeadTemplate,
                                     kFootTemplate, "the page");
        const ListSources sources{board.published, board.files, board.code_page, board.index_link,
                                  board.new_link,  *page.head,  *page.foot};
        append_all_files(out, sources, number);
        hand_over(page, out, publication, Rank::list);
        board.now.pages.push_back(leaf);
    }
}

}  // namespace

void write_board_pages(RunState& run, Board& board, const DosName& index, int days,
                       Publication& publication) {
    Console& screen = run.console;
    const std::int64_t now = host::clock_seconds();
    Text out;
    screen.write_open("Writing index...");
    {
        OpenedPage page =
            open_whole(run, board, index, kIndexHeadTemplate, kIndexFootTemplate, "the index");
        const BoardIndex value{board.published, board.updated >= 0 ? board.updated : now,
                               board.code_page, board.new_link, kAllFilesPage};
        append_index(out, value, *page.head, *page.foot);
        hand_over(page, out, publication, Rank::index);
    }
    screen.write_line("done.");
    if (days > 0) {
        screen.write_open("Writing new files...");
        OpenedPage page = open_whole(run, board, made_name(board.directory, kNewFilesPage),
                                     kHeadTemplate, kFootTemplate, "the page");
        const ListSources sources{board.published, board.files, board.code_page, board.index_link,
                                  Text(),          *page.head,  *page.foot};
        append_new_files(out, sources, date_of_time(now), days);
        hand_over(page, out, publication, Rank::list);
        board.now.pages.emplace_back(kNewFilesPage);
        screen.write_line("done.");
    }
    screen.write_open("Writing all files...");
    write_all_files(run, board, publication);
    screen.write_line("done.");
}

}  // namespace travex
