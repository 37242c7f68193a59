// The search index in DIR (data.json and its pieces) decoded by the page's own script: a line for
// every key of every words piece, the recent one included ("word", the key, its file numbers),
// and for every name ("name", its key, its number), for the tests' reader to be held against.
// Usage: node decode_index.mjs DIR
import fs from "node:fs";
import path from "node:path";
import vm from "node:vm";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const search = require(path.join(import.meta.dirname, "../../src/page/assets/search.js"));
const dir = process.argv[2];
const data = JSON.parse(fs.readFileSync(path.join(dir, "data.json"), "utf8"));
const piece = (leaf) => {
    let read = null;
    vm.runInNewContext(fs.readFileSync(path.join(dir, leaf), "utf8"), {
        travexPiece: (p) => (read = p),
    });
    return read;
};
const words = data.words.map((range) => range[1]).concat(data.recent ? [data.recent] : []);
for (const leaf of words) {
    search.wordsFrom(piece(leaf), "", (k, key, steps) => {
        console.log(["word", key, Array.from(search.steps(steps)).join(" ")].join("\t"));
    });
}
for (const [, leaf] of data.names) {
    const [keys, numbers] = piece(leaf);
    const all = search.steps(numbers, true);
    if (all.length)
        keys.split(" ").forEach((key, i) => console.log(["name", key, all[i]].join("\t")));
}
