// The search page's own reading of queries and of the index, under Node: the query's words, the
// numbers of a list, the sets of numbers, file name patterns, and the index of the example board
// as travex writes it, read back by the page's functions and held against the board's rows.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import vm from "node:vm";

const require = createRequire(import.meta.url);
const source = process.env.TRAVEX_SOURCE_DIR ?? path.resolve(import.meta.dirname, "../..");
const search = require(path.join(source, "src/page/assets/search.js"));

test("a query's words are folded as the index folds them", () => {
    const fold = { é: "e", ß: "ss" };
    const cases = [
        ["Café au LAIT", ["cafe", "au", "lait"]],
        ["c++ (c) e-mail", ["c", "c", "e", "mail"]],
        ["Straße v2.04g", ["strasse", "v2", "04g"]],
        ["Ελλάδα Москва", ["ελλ", "δα", "москва"]],
        ["  ", []],
    ];
    for (const [query, words] of cases) {
        assert.deepEqual(search.queryWords(query, fold), words, query);
    }
});

test("a list's numbers are steps, or numbers of their own", () => {
    // "5": 5; "B3": 1 * 32 + 3; "CA0": (2 * 16 + 0) * 32 + 0, the high digits in base 16.
    assert.deepEqual(Array.from(search.steps("5B31")), [5, 40, 41]);
    assert.deepEqual(Array.from(search.steps("5B31", true)), [5, 35, 1]);
    assert.deepEqual(Array.from(search.steps("CA0v")), [1024, 1024 + 31]);
    assert.deepEqual(Array.from(search.steps("")), []);
});

test("sets of numbers are ordered, joined and met", () => {
    const of = (numbers) => Int32Array.from(numbers);
    assert.deepEqual(Array.from(search.ordered(of([5, 1, 5, 3]))), [1, 3, 5]);
    const many = Array.from({ length: 5000 }, (_, i) => (i * 7919) % 6000);
    assert.deepEqual(
        Array.from(search.ordered(of(many))),
        [...new Set(many)].sort((a, b) => a - b),
    );
    assert.deepEqual(Array.from(search.union([of([1, 4]), of([2, 4, 9])])), [1, 2, 4, 9]);
    assert.deepEqual(Array.from(search.both(of([1, 2, 4, 9]), of([2, 3, 9]))), [2, 9]);
    assert.deepEqual(Array.from(search.both(of([]), of([2]))), []);
});

test("a file name pattern matches as the board matches one", () => {
    const cases = [
        ["*.zip", ["pkz204g.zip", "a.zip"], ["a.zipx", "zip", "a.arj"]],
        ["pk*", ["pkz204g.exe", "pk", "pk.zip"], ["apk.zip"]],
        ["pk?204g.*", ["pkz204g.exe"], ["pkzz204g.exe", "pk204g.exe"]],
        ["readme", ["readme", "readme.txt"], ["readme1.txt"]],
        ["readme.", ["readme"], ["readme.txt"]],
        ["*n99.zip", ["n99.zip", "abc.zip"], ["n99.arj"]],
        ["a+b(1).zip", ["a+b(1).zip"], ["aab1.zip"]],
    ];
    for (const [pattern, matched, passed] of cases) {
        const { expression } = search.namePattern(pattern);
        for (const name of matched) assert.ok(expression.test(name), `${pattern} ${name}`);
        for (const name of passed) assert.ok(!expression.test(name), `${pattern} not ${name}`);
    }
    assert.equal(search.namePattern("pkz*.zip").fixed, "pkz");
    assert.equal(search.namePattern("*.zip").fixed, "");
    assert.equal(
        search.passedOver("*n99.zip"),
        " * takes the rest of its part: n99 after it is passed over.",
    );
    assert.equal(
        search.passedOver("a*b.*c"),
        " * takes the rest of its part: b and c after it are passed over.",
    );
    assert.equal(search.passedOver("pkz*.zip"), "");
});

// The example board published into a scratch directory, and its index as the page loads it.
function publishedExample() {
    const binary = process.env.TRAVEX_BINARY ?? path.join(source, "build/travex");
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "travex-node-"));
    fs.mkdirSync(path.join(dir, "site"));
    execFileSync(binary, ["-I", "site/index.html", "-C", "437"], {
        cwd: dir,
        env: { TRAVEX_DRIVE_C: path.join(source, "examples/bbs"), PROBOARD: "C:\\PB" },
        stdio: ["ignore", "ignore", "pipe"],
    });
    const page = fs.readFileSync(path.join(dir, "site/search.htm"), "utf8");
    const element = (id) => JSON.parse(new RegExp(`id="${id}">(.*?)</script>`, "s").exec(page)[1]);
    const pieces = {};
    for (const leaf of fs.readdirSync(path.join(dir, "site"))) {
        if (!/^search-[0-9a-f]{16}\.js$/.test(leaf)) continue;
        const context = { travexPiece: (piece) => (pieces[leaf] = piece) };
        vm.runInNewContext(fs.readFileSync(path.join(dir, "site", leaf), "utf8"), context);
    }
    fs.rmSync(dir, { recursive: true, force: true });
    return { data: element("search-data"), fold: element("search-fold"), pieces };
}

test("the index of a board finds each file by each of its words, their starts and its name", () => {
    const { data, fold, pieces } = publishedExample();
    const ofWord = (word) => {
        const lists = [];
        for (const leaf of search.piecesFrom(data.words, word)) {
            search.wordsFrom(pieces[leaf], word, (k, text) => lists.push(search.steps(text)));
        }
        return lists.length ? search.union(lists) : new Int32Array(0);
    };
    const names = [];
    for (const [, leaf] of data.names) {
        const [keys, numbers] = pieces[leaf];
        const all = search.steps(numbers, true);
        keys.split(" ").forEach((key, i) => names.push([key, all[i]]));
    }
    let files = 0;
    for (const area of data.areas) {
        area.pieces.forEach((leaf, p) => {
            const columns = pieces[leaf];
            columns[0].forEach((name, k) => {
                const number = area.first + p * data.per + k;
                for (const word of search.queryWords(`${name} ${columns[5][k]}`, fold)) {
                    assert.ok(ofWord(word).includes(number), `${word} finds ${name}`);
                    const start = Array.from(word).slice(0, 3).join("");
                    assert.ok(ofWord(start).includes(number), `${start} finds ${name}`);
                }
                const key = name.toLowerCase();
                assert.ok(
                    names.some(([k, n]) => k === key && n === number),
                    `the names hold ${name}`,
                );
                files++;
            });
        });
    }
    assert.equal(files, data.files);
    assert.ok(files > 10, "the example board has files");
    assert.equal(ofWord("zzqxv").length, 0);
});
