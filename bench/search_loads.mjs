// What search.htm loads for each query, found by the page's own script: reads a site's
// search.htm and pieces, and for each query of a JSON list on standard input (a list of words,
// or a name pattern as a string) prints a line of JSON: the leaves of the pieces of words and
// names it loads, and its first 100 hits in the order the page shows them.
// Usage: node bench/search_loads.mjs SITE < QUERIES.json
import fs from "node:fs";
import path from "node:path";
import vm from "node:vm";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const search = require(path.join(import.meta.dirname, "../src/page/assets/search.js"));
const site = process.argv[2];
const page = fs.readFileSync(path.join(site, "search.htm"), "utf8");
const element = (id) => JSON.parse(new RegExp(`id="${id}">(.*?)</script>`, "s").exec(page)[1]);
const data = element("search-data");
const fold = element("search-fold");
const firsts = data.areas.map((area) => area.first);

const pieces = {};
function read(leaf) {
    if (!pieces[leaf]) {
        const context = { travexPiece: (piece) => (pieces[leaf] = piece) };
        vm.runInNewContext(fs.readFileSync(path.join(site, leaf), "utf8"), context);
    }
    return pieces[leaf];
}

const queries = JSON.parse(fs.readFileSync(0, "utf8"));
for (const query of queries) {
    const loaded = new Set();
    // A new page for each query: nothing it found before is kept.
    const index = search.lookups(data, (leaf) => {
        loaded.add(leaf);
        return Promise.resolve(read(leaf));
    });
    const hits =
        typeof query === "string"
            ? await index.byName(query)
            : await index
                  .byTerms(search.queryTerms(query.join(" "), fold))
                  .then((found) => search.ranked(found.all, found.whole, firsts));
    console.log(
        JSON.stringify({
            leaves: [...loaded],
            hits: Array.from(hits.subarray(0, 100)),
            count: hits.length,
        }),
    );
}
