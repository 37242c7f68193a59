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

test("a query's terms are folded as the index folds the files' tokens", () => {
    const fold = { é: "e", ß: "ss" };
    const cases = [
        ["Café au LAIT", ["cafe", "au", "lait"]],
        ["c++ (C) E-Mail", ["c++", "(c)", "e-mail"]],
        ['Straße v2.04g 3.5" R&D <DIR>', ["strasse", "v2.04g", "3.5", "rd", "dir"]],
        ["Ελλάδα Москва", ["ελλάδα", "москва"]],
        ["  \t ", []],
    ];
    for (const [query, terms] of cases) {
        assert.deepEqual(search.queryTerms(query, fold), terms, query);
    }
});

test("a term is whole where a word begins and ends, and is looked up as it can be", () => {
    for (const [key, term, whole] of [
        ["tool,", "tool", true],
        ["tools", "tool", false],
        ["(c)", "c", true],
        ["e-mail", "mail", true],
        ["shareware", "ware", false],
        ["v2.04g", "2.04", false],
    ]) {
        assert.equal(search.wholeIn(key, term), whole, `${term} in ${key}`);
    }
    const plan = (character, begins, unlettered, names, counters) => ({
        character,
        begins,
        unlettered,
        names,
        counters,
    });
    assert.deepEqual(search.termPlan("ware"), plan(false, true, false, false, false));
    assert.deepEqual(search.termPlan("c++"), plan(false, true, false, true, false));
    assert.deepEqual(search.termPlan("v2"), plan(false, true, false, false, false));
    assert.deepEqual(search.termPlan("93"), plan(false, false, true, false, false));
    assert.deepEqual(search.termPlan("1993"), plan(false, false, true, false, false));
    assert.deepEqual(search.termPlan("3]"), plan(false, false, true, true, true));
    assert.deepEqual(search.termPlan("05-01"), plan(false, false, true, true, false));
    assert.deepEqual(search.termPlan("[3]"), plan(false, false, true, true, true));
    assert.deepEqual(search.termPlan("[]"), plan(false, false, true, true, false));
    assert.deepEqual(search.termPlan("7"), plan(true, false, false, false, false));
    assert.deepEqual(search.termPlan("!"), plan(true, false, false, true, false));
});

test("a term without a letter reads the keys that begin with none, and the inner keys", async () => {
    // Four pieces of words: inner keys, keys of signs and digits, keys of letters, and keys
    // after "z". The token "ab-1993" holds 1993 inside, as the inner key " 1993" says.
    const pieces = {
        inner: [" 1993", "4", " ware", "5"],
        signs: ["$1993", "1", "1993", "2", "2.04", "7"],
        letters: ["ab-1993", "4", "shareware", "5"],
        after: ["xyz", "6", "~1993", "8"],
    };
    const data = {
        words: [
            [" ", "inner"],
            ["#", "signs"],
            ["ab", "letters"],
            ["x", "after"],
        ],
        names: [],
        areas: [],
    };
    const loaded = [];
    const index = search.lookups(data, (leaf) => {
        loaded.push(leaf);
        return Promise.resolve(pieces[leaf]);
    });
    const found = await index.byTerms(["1993"]);
    assert.deepEqual(Array.from(found.all), [1, 2, 4, 8]);
    assert.deepEqual(Array.from(found.whole), [1, 2, 8], "the inner key tells no whole word");
    assert.deepEqual([...new Set(loaded)].sort(), ["after", "inner", "signs"], "letters spared");
});

test("hits come area by area, whole words first in each", () => {
    const of = (numbers) => Int32Array.from(numbers);
    assert.deepEqual(
        Array.from(search.ranked(of([1, 2, 3, 10, 11, 12]), of([3, 12]), [0, 10])),
        [3, 1, 2, 12, 10, 11],
    );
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

test("the index of a board finds each file by every part of its words, and by its name", async () => {
    const { data, fold, pieces } = publishedExample();
    const index = search.lookups(data, (leaf) => Promise.resolve(pieces[leaf]));
    const found = async (text) =>
        Array.from((await index.byTerms(search.queryTerms(text, fold))).all);
    let files = 0;
    for (const area of data.areas) {
        for (const [p, leaf] of area.pieces.entries()) {
            const columns = pieces[leaf];
            for (const [k, name] of columns[0].entries()) {
                const number = area.first + p * data.per + k;
                const terms = search.queryTerms(`${name} ${columns[5][k]}`, fold);
                for (const term of terms) {
                    assert.ok((await found(term)).includes(number), `${term} finds ${name}`);
                    // Every part of one, two and three characters, wherever it lies.
                    const characters = Array.from(term);
                    for (let size = 1; size <= 3; size++) {
                        for (let at = 0; at + size <= characters.length; at++) {
                            const part = characters.slice(at, at + size).join("");
                            assert.ok(
                                (await found(part)).includes(number),
                                `${part} finds ${name}`,
                            );
                        }
                    }
                }
                const last = Array.from(name.toLowerCase()).pop();
                assert.ok((await found(last)).includes(number), `${last} finds ${name}`);
                assert.ok((await found(terms.join(" "))).includes(number), `all of ${name}`);
                files++;
            }
        }
    }
    assert.equal(files, data.files);
    assert.ok(files > 10, "the example board has files");
    assert.deepEqual(await found("zzqxv"), []);
    const zips = Array.from(await index.byName("*.zip"));
    assert.ok(zips.length > 5 && zips.length < files, "*.zip finds the ZIPs alone");
});

test("a character's lists hold what looking inside every key of the words finds", () => {
    const { data, pieces } = publishedExample();
    const scanned = (term) => {
        const all = new Set();
        const whole = new Set();
        for (const [, leaf] of data.words) {
            search.wordsFrom(pieces[leaf], "", (k, key, steps) => {
                if (key.charAt(0) === " " || key.indexOf(term) < 0) return;
                search.steps(steps).forEach((n) => all.add(n));
                if (search.wholeIn(key, term)) search.steps(steps).forEach((n) => whole.add(n));
            });
        }
        return { all: [...all].sort((a, b) => a - b), whole: [...whole].sort((a, b) => a - b) };
    };
    const lists = {};
    for (const [, leaf] of data.chars) {
        search.wordsFrom(pieces[leaf], "", (k, key, steps) => {
            lists[key] = Array.from(search.steps(steps));
        });
    }
    const characters = Object.keys(lists).filter((key) => key.charAt(0) !== " ");
    assert.ok(characters.length > 30, "the example board's words hold many characters");
    for (const character of characters) {
        const { all, whole } = scanned(character);
        assert.deepEqual(lists[character], all, `the files that hold ${character}`);
        assert.deepEqual(lists[" " + character] || [], whole, `${character} as a whole word`);
    }
});

test("a term with a sign reads the names only when a name may hold its signs", async () => {
    const pieces = { words: [], names: ["my-mail.zip", "5"] };
    for (const [signs, found, read] of [
        [".-", [5], true],
        [".", [], false],
    ]) {
        const data = { words: [[" ", "words"]], chars: [], names: [["", "names"]], areas: [] };
        data.signs = signs;
        const loaded = [];
        const index = search.lookups(data, (leaf) => {
            loaded.push(leaf);
            return Promise.resolve(pieces[leaf]);
        });
        assert.deepEqual(Array.from((await index.byTerms(["y-m"])).all), found, signs);
        assert.equal(loaded.includes("names"), read, `the names read with ${signs}`);
    }
});
