// The script of search.htm: a query read, the pieces of the index it needs loaded, and its hits
// shown area by area.
//
// A query with * or ? is a file name, matched as the board matches one: the parts before and
// after the last dot apart, ignoring case, ? one character, * the rest of its part (what follows
// it there is passed over, and the status says so); a pattern without a dot is PATTERN.* and a
// name without one has an empty extension. Any other query is terms, the runs between its
// blanks, each of which must be found in a file's name, its size and date words or its
// description as typed, ignoring case and accents: inside a word, across punctuation, one
// character included. The index keeps each token of those words and descriptions (a run between
// blanks) and each word of the names with their parts of two characters or more that end them,
// and, as a blank and the part, each part of two characters or more that ends a token with a
// letter after its first character: a term of two characters or more with a letter begins one of
// those keys wherever it is. One of two or more without a letter is inside a key that begins
// with no letter (a token of digits and signs, or one that begins with it) or begins an inner
// key. A term of one character has the list of the files whose keys hold it, and of those where
// it is a whole word, beside the words. A term with a character no word has is looked for inside
// the names themselves too. A file that has every term as a whole word (at its token's start,
// ended by the token's end or a character no word has) comes before the others of its area.
//
// Only the pieces a query needs are loaded: the index keeps words and names in order, and its
// data gives the first of each piece, so a query loads the pieces that can hold what begins with
// its term, or with the characters of a name before its first wildcard (all of them when there
// are none), then the rows of the hits shown: those of the first two pieces at once, all when
// all are there. A name pattern is made into one expression, tested on each key. Many numbers
// are put in order through a map of one byte a number, faster than a sort. The files of a word
// or a pattern, and a piece's names, are kept for the next query that has them. The query lives
// in the address ("#q=..."), written once the page is idle, as writing it costs a frame;
// whatever comes from it or the index is set as text only. The hits of an area come in bodies
// of twenty rows, so that the first frame lays out only those on the screen.
//
// Under Node the functions that read queries and the index are exported for the tests, and no
// page is looked for.
(function () {
    "use strict";

    // Whether a folded character belongs in a word: a letter or a digit.
    function inWord(character) {
        return (
            /[a-z0-9]/.test(character) ||
            (character >= "\u03b1" && character <= "\u03c9") ||
            (character >= "\u0430" && character <= "\u04ff") ||
            character === "\u03bc"
        );
    }

    // The terms of a query, its runs between blanks, folded as the index folds the tokens of the
    // files: lower case, the accented Latin letters as `fold` gives them, Greek and Cyrillic
    // letters in lower case, " \\ < > & left out, and every other character as it is.
    function queryTerms(query, fold) {
        var terms = [];
        var term = "";
        Array.from(query).forEach((character) => {
            var lower = character.toLowerCase();
            if (lower.length !== 1) lower = character;
            if (/\s/.test(character) || character < " ") {
                if (term) terms.push(term);
                term = "";
            } else if (/[a-z0-9]/.test(lower)) {
                term += lower;
            } else if (fold[lower] !== undefined) {
                term += fold[lower];
            } else if (inWord(lower)) {
                term += lower;
            } else if ('"\\<>&'.indexOf(character) < 0) {
                term += character;
            }
        });
        if (term) terms.push(term);
        return terms;
    }

    // Whether `term` is in `key` as a whole word: where a word begins, and up to where it ends.
    function wholeIn(key, term) {
        for (var at = key.indexOf(term); at >= 0; at = key.indexOf(term, at + 1)) {
            var before = at === 0 ? "" : key.charAt(at - 1);
            var after = key.charAt(at + term.length);
            if (!(before && inWord(before)) && !(after && inWord(after))) return true;
        }
        return false;
    }

    // How a term is looked up: by its character's lists, when it has one character; by the keys
    // that begin with it (and, as a blank and it, the inner parts of tokens), when it has more
    // and a letter (tokens without a letter have no inner parts); else inside the keys that begin
    // with no letter (those tokens, and every key that begins with such a character) and by the
    // inner parts that begin with it. And whether the names themselves are read as well, for a
    // term with a character no word has; and whether the download counters are, as the rows give
    // them ("[3]"), for a term of digits and a bracket alone: reading them reads every piece of
    // rows, which a term of digits alone ("95") is spared.
    function termPlan(term) {
        var characters = Array.from(term);
        var lettered = /[a-z\u0080-\uffff]/.test(term);
        return {
            character: characters.length === 1,
            begins: characters.length >= 2 && lettered,
            unlettered: characters.length >= 2 && !lettered,
            names: !characters.every(inWord),
            counters: /^[[\]0-9]+$/.test(term) && /[0-9]/.test(term) && /[[\]]/.test(term),
        };
    }

    // The numbers of a list of the index: each in base 32 ("0"-"9", "a"-"v"), after any number of
    // higher digits in base 16 ("A"-"P"). Each is a step from the one before it, or with `each`
    // a number of its own.
    function steps(text, each) {
        var numbers = new Int32Array(text.length);
        var count = 0;
        var last = 0;
        var value = 0;
        for (var i = 0; i < text.length; i++) {
            var c = text.charCodeAt(i);
            if (c >= 65 && c <= 80) {
                value = value * 16 + c - 65;
            } else {
                value = value * 32 + (c <= 57 ? c - 48 : c - 87);
                last = each ? value : last + value;
                numbers[count++] = last;
                value = 0;
            }
        }
        return numbers.subarray(0, count);
    }

    // `numbers` in ascending order, each once.
    function ordered(numbers) {
        var count = 0;
        var i;
        if (numbers.length < 4096) {
            numbers.sort();
            for (i = 0; i < numbers.length; i++) {
                if (count === 0 || numbers[i] !== numbers[count - 1]) numbers[count++] = numbers[i];
            }
            return numbers.subarray(0, count);
        }
        var top = 0;
        for (i = 0; i < numbers.length; i++) if (numbers[i] > top) top = numbers[i];
        var seen = new Uint8Array(top + 1);
        for (i = 0; i < numbers.length; i++) seen[numbers[i]] = 1;
        for (i = 0; i <= top; i++) if (seen[i]) numbers[count++] = i;
        return numbers.subarray(0, count);
    }

    function union(lists) {
        if (lists.length === 1) return lists[0];
        var total = 0;
        lists.forEach((list) => {
            total += list.length;
        });
        var all = new Int32Array(total);
        var at = 0;
        lists.forEach((list) => {
            all.set(list, at);
            at += list.length;
        });
        return ordered(all);
    }

    // The numbers in both of two ordered lists.
    function both(a, b) {
        var common = new Int32Array(Math.min(a.length, b.length));
        var count = 0;
        for (var i = 0, j = 0; i < a.length && j < b.length;) {
            if (a[i] < b[j]) {
                i++;
            } else if (a[i] > b[j]) {
                j++;
            } else {
                common[count++] = a[i];
                i++;
                j++;
            }
        }
        return common.subarray(0, count);
    }

    // The files of `all` area by area (`firsts`: the first number of each area, ascending), in
    // each area those of `whole` first, then the others, each in the order of their numbers.
    function ranked(all, whole, firsts) {
        var out = new Int32Array(all.length);
        var count = 0;
        var area = 0;
        for (var start = 0; start < all.length;) {
            while (area + 1 < firsts.length && firsts[area + 1] <= all[start]) area++;
            var end = start;
            var limit = area + 1 < firsts.length ? firsts[area + 1] : Infinity;
            while (end < all.length && all[end] < limit) end++;
            var w = 0;
            var i;
            for (i = start; i < end; i++) {
                while (w < whole.length && whole[w] < all[i]) w++;
                if (w < whole.length && whole[w] === all[i]) out[count++] = all[i];
            }
            for (i = start, w = 0; i < end; i++) {
                while (w < whole.length && whole[w] < all[i]) w++;
                if (!(w < whole.length && whole[w] === all[i])) out[count++] = all[i];
            }
            start = end;
        }
        return out;
    }

    // The pieces of a list of [first key, piece] that may hold a key from `low` up to `high`.
    function piecesBetween(list, low, high) {
        var pieces = [];
        for (var j = 0; j < list.length; j++) {
            if (list[j][0] < high && (j + 1 === list.length || list[j + 1][0] > low)) {
                pieces.push(list[j][1]);
            }
        }
        return pieces;
    }

    // The pieces of such a list that may hold a key beginning with `start`.
    function piecesFrom(list, start) {
        return piecesBetween(list, start, start + "\uffff");
    }

    // Whether a key begins with a character that is no letter (a blank begins an inner key): the
    // keys a term without a letter is looked for in, besides the inner keys that begin with it.
    // They lie before "a" and between "z" and the characters past ASCII.
    function beginsUnlettered(key) {
        var first = key.charAt(0);
        return (first > " " && first < "a") || (first > "z" && first < "\u0080");
    }

    function patternPart(part, any) {
        var expression = "";
        for (var i = 0; i < part.length; i++) {
            if (part[i] === "*") return expression + any + "*";
            expression += part[i] === "?" ? any : part[i].replace(/[\\^$.*+?()[\]{}|/-]/, "\\$&");
        }
        return expression;
    }

    // A file name pattern: the expression its keys must match, and the characters every such
    // key begins with.
    function namePattern(query) {
        var pattern = query.toLowerCase();
        var dot = pattern.lastIndexOf(".");
        var base = dot < 0 ? pattern : pattern.slice(0, dot);
        var extension = dot < 0 ? "*" : pattern.slice(dot + 1);
        var bare =
            extension === "" || extension[0] === "*" ? "|(?=[^.]*$)" + patternPart(base, ".") : "";
        return {
            fixed: /^[^*?\u0080-\uffff]*/.exec(base)[0],
            expression: new RegExp(
                "^(?:" +
                    patternPart(base, ".") +
                    "\\." +
                    patternPart(extension, "[^.]") +
                    bare +
                    ")$",
                "i",
            ),
        };
    }

    // What a pattern says of the characters a * passes over, or nothing.
    function passedOver(query) {
        var dot = query.lastIndexOf(".");
        var left = [];
        (dot < 0 ? [query] : [query.slice(0, dot), query.slice(dot + 1)]).forEach((part) => {
            var star = part.indexOf("*");
            if (star >= 0 && star + 1 < part.length) left.push(part.slice(star + 1));
        });
        if (!left.length) return "";
        return (
            " * takes the rest of its part: " +
            left.join(" and ") +
            " after it " +
            (left.length > 1 ? "are" : "is") +
            " passed over."
        );
    }

    // Each entry of a words piece (a key, then its steps) whose key begins with `word`: its place,
    // its key and its steps.
    function wordsFrom(piece, word, each) {
        var lo = 0;
        var hi = piece.length >> 1;
        while (lo < hi) {
            var middle = (lo + hi) >> 1;
            if (piece[2 * middle] < word) lo = middle + 1;
            else hi = middle;
        }
        for (var k = lo; 2 * k < piece.length && piece[2 * k].lastIndexOf(word, 0) === 0; k++) {
            each(k, piece[2 * k], piece[2 * k + 1]);
        }
    }

    // The index's lookups, its pieces loaded by `load` (a promise of a piece, by leaf): the files
    // of a query's terms and of a name pattern, each list kept for the next query that has it.
    function lookups(data, load) {
        var known = {}; // lists and names read from pieces
        var lists = {}; // the files of the last terms and patterns
        function kept(key, make) {
            var list = lists[key];
            if (!list) {
                // Made first: what it keeps of its own terms may start the lists anew.
                list = make();
                if (Object.keys(lists).length > 32) lists = {};
                lists[key] = list;
            }
            return list;
        }
        // The files of every term, with those that have every term as a whole word.
        function byTerms(terms) {
            if (terms.length === 1) return kept(terms[0], () => ofTerm(terms[0]));
            // What several terms find together is kept too, as a query asked again has it.
            return kept("\u0001" + terms.join(" "), () =>
                Promise.all(terms.map((term) => kept(term, () => ofTerm(term)))).then((found) => {
                    found = found.slice();
                    found.sort((a, b) => a.all.length - b.all.length);
                    return {
                        all: found.map((f) => f.all).reduce(both),
                        whole: found.map((f) => f.whole).reduce(both),
                    };
                }),
            );
        }
        // The pieces a term's plan reads: its character's lists, or the words where it may begin
        // (as an inner key, or a key), or those where a term without a letter may lie; and the
        // recent piece, of the words of the files uploaded since the pieces were made.
        function termLeaves(plan, term) {
            var leaves;
            if (plan.character) {
                leaves = piecesFrom(data.chars, " " + term).concat(piecesFrom(data.chars, term));
            } else if (plan.begins) {
                leaves = piecesFrom(data.words, " " + term).concat(piecesFrom(data.words, term));
            } else {
                leaves = piecesFrom(data.words, " " + term).concat(
                    piecesBetween(data.words, "!", "a"),
                    piecesBetween(data.words, "{", "\u0080"),
                );
            }
            return leaves.concat(data.recent ? [data.recent] : []);
        }
        function ofTerm(term) {
            var plan = termPlan(term);
            var leaves = termLeaves(plan, term);
            var all = [];
            var whole = [];
            var lists = Promise.all(leaves.map(load)).then((pieces) => {
                var seen = {};
                pieces.forEach((piece, j) => {
                    if (seen[leaves[j]]) return;
                    seen[leaves[j]] = 1;
                    var listed = (k, text) => {
                        var id = leaves[j] + " " + k;
                        return known[id] || (known[id] = steps(text));
                    };
                    var take = (k, key, text) => {
                        var files = listed(k, text);
                        all.push(files);
                        if (key.charAt(0) !== " " && wholeIn(key, term)) whole.push(files);
                    };
                    if (plan.character && leaves[j] !== data.recent) {
                        // A character's list, and that of the files where it is a whole word.
                        wordsFrom(piece, term, (k, key, text) => {
                            if (key === term) all.push(listed(k, text));
                        });
                        wordsFrom(piece, " " + term, (k, key, text) => {
                            if (key === " " + term) whole.push(listed(k, text));
                        });
                    } else if (plan.begins) {
                        wordsFrom(piece, " " + term, take);
                        wordsFrom(piece, term, take);
                    } else {
                        // A term without a letter, or a character in the recent piece: the keys
                        // that hold it.
                        if (plan.unlettered) wordsFrom(piece, " " + term, take);
                        for (var k = 0; 2 * k < piece.length; k++) {
                            var key = piece[2 * k];
                            if (
                                (plan.unlettered ? beginsUnlettered(key) : key.charAt(0) !== " ") &&
                                key.indexOf(term) >= 0
                            ) {
                                take(k, key, piece[2 * k + 1]);
                            }
                        }
                    }
                });
            });
            var none = Promise.resolve({ all: new Int32Array(0), whole: new Int32Array(0) });
            var names = plan.names && mayBeNamed(term) ? inNames(term) : none;
            var counted = plan.counters ? inCounters(term) : none;
            return Promise.all([lists, names, counted]).then((found) => {
                found.slice(1).forEach((more) => {
                    all.push(more.all);
                    whole.push(more.whole);
                });
                return { all: union(all), whole: union(whole) };
            });
        }
        // The files whose download counter, as "[3]", holds `term`: every piece of rows is read,
        // as the counters are no part of the index, which they would change at every download.
        function inCounters(term) {
            var pieces = [];
            data.areas.forEach((area) =>
                area.pieces.forEach((leaf, p) =>
                    pieces.push({ leaf, first: area.first + p * data.per }),
                ),
            );
            return Promise.all(pieces.map((piece) => load(piece.leaf))).then((rows) => {
                var all = [];
                var whole = [];
                rows.forEach((columns, j) => {
                    columns[4].forEach((count, k) => {
                        var text = count < 0 ? "" : "[" + count + "]";
                        if (text.indexOf(term) < 0) return;
                        all.push(pieces[j].first + k);
                        if (wholeIn(text, term)) whole.push(pieces[j].first + k);
                    });
                });
                return { all: Int32Array.from(all), whole: Int32Array.from(whole) };
            });
        }
        // The files whose names' keys `test` finds (true or 1), and those it finds whole (2).
        function named(leaves, test) {
            return Promise.all(leaves.map(load)).then((pieces) => {
                var all = 0;
                var tables = pieces.map((piece, j) => {
                    var table = known[leaves[j]];
                    if (!table) {
                        var numbers = steps(piece[1], true);
                        table = known[leaves[j]] = {
                            keys: numbers.length ? piece[0].split(" ") : [],
                            numbers: numbers,
                        };
                    }
                    all += table.keys.length;
                    return table;
                });
                var found = new Int32Array(all);
                var whole = new Int32Array(all);
                var count = 0;
                var wholes = 0;
                tables.forEach((table) => {
                    for (var i = 0; i < table.keys.length; i++) {
                        var said = test(table.keys[i]);
                        if (said) found[count++] = table.numbers[i];
                        if (said === 2) whole[wholes++] = table.numbers[i];
                    }
                });
                return {
                    all: ordered(found.subarray(0, count)),
                    whole: ordered(whole.subarray(0, wholes)),
                };
            });
        }
        // Whether a name may hold `term`: each of its characters that no word has is one that
        // the names hold ("+" is in no DOS name).
        function mayBeNamed(term) {
            return Array.from(term).every((c) => inWord(c) || data.signs.indexOf(c) >= 0);
        }
        // The files whose names hold `term`, and those that hold it as a whole word.
        function inNames(term) {
            var leaves = data.names.map((entry) => entry[1]);
            return named(leaves, (key) => (key.indexOf(term) < 0 ? 0 : wholeIn(key, term) ? 2 : 1));
        }
        function byName(query) {
            var pattern = namePattern(query);
            return kept("\0" + query.toLowerCase(), () =>
                named(piecesFrom(data.names, pattern.fixed), (key) =>
                    pattern.expression.test(key),
                ).then((found) => found.all),
            );
        }
        return { byTerms, byName };
    }

    var reading = {
        queryTerms,
        wholeIn,
        termPlan,
        steps,
        ordered,
        union,
        both,
        piecesFrom,
        piecesBetween,
        beginsUnlettered,
        ranked,
        namePattern,
        passedOver,
        wordsFrom,
        lookups,
    };
    if (typeof module === "object" && module.exports) {
        module.exports = reading;
        return;
    }

    var data = JSON.parse(document.getElementById("search-data").textContent);
    var fold = JSON.parse(document.getElementById("search-fold").textContent);
    var form = document.getElementById("search-form");
    var box = document.getElementById("search-q");
    var status = document.getElementById("search-status");
    var out = document.getElementById("results");
    if (!form || !box || !status || !out) return;
    var got = {}; // the pieces loaded, by leaf
    var asked = {}; // their loads, by leaf
    var run = 0; // the query being answered
    var hits = [];
    var limit = 100;
    var note = "";
    var index = lookups(data, load);
    window.travexPiece = function (piece) {
        var script = document.currentScript;
        if (script) got[script.getAttribute("src")] = piece;
    };
    function load(leaf) {
        if (!asked[leaf]) {
            asked[leaf] = new Promise((loaded, failed) => {
                var script = document.createElement("script");
                script.src = leaf;
                script.onload = function () {
                    loaded(got[leaf]);
                };
                script.onerror = function () {
                    failed(new Error(leaf));
                };
                document.head.appendChild(script);
            });
        }
        return asked[leaf];
    }
    function areaOf(number) {
        var lo = 0;
        var hi = data.areas.length - 1;
        while (lo < hi) {
            var middle = (lo + hi + 1) >> 1;
            if (data.areas[middle].first <= number) lo = middle;
            else hi = middle - 1;
        }
        return data.areas[lo];
    }
    function element(tag, text, className) {
        var made = document.createElement(tag);
        if (text !== undefined) made.textContent = text;
        if (className) made.className = className;
        return made;
    }
    function leafOf(number) {
        var area = areaOf(number);
        return area.pieces[Math.floor((number - area.first) / data.per)];
    }
    function show(token, from) {
        var top = hits.slice(0, limit);
        var need = [];
        var seen = {};
        top.forEach((number) => {
            var leaf = leafOf(number);
            if (!seen[leaf]) {
                seen[leaf] = 1;
                need.push(leaf);
            }
        });
        var first = need.slice(0, 2);
        return Promise.all(first.map(load))
            .then(() => {
                if (token !== run) return;
                // The rows of the first pieces at once, unless every piece is there already.
                if (need.length > first.length && !need.every((leaf) => got[leaf])) {
                    var ready = 0;
                    while (ready < top.length && got[leafOf(top[ready])]) ready++;
                    draw(top.slice(0, ready), token, false);
                }
                return Promise.all(need.map(load));
            })
            .then(() => {
                if (token === run) draw(top, token, true, from);
            });
    }
    function areaTable(area) {
        var heading = element("h2");
        var link = element("a", area.name);
        link.href = area.page;
        heading.appendChild(link);
        var headings = element("tr");
        var table = element("table", undefined, "files");
        ["File", "Date", "Size", "Downloads", "Listed", "Description"].forEach((text, i) => {
            var cell = element("th", text, ["f", "t", "n", "n", "t", ""][i]);
            cell.scope = "col";
            headings.appendChild(cell);
        });
        var head = element("thead");
        head.appendChild(headings);
        table.append(element("caption", "Files found in " + area.name), head);
        out.append(heading, table);
        return table;
    }
    // The row of a file, whose fields are the columns of its piece: name, link (0: the name in
    // lower case, 1: as it is, null: missing, else the address), day, size, downloads,
    // description, and its row's id on the area page (0: "file-" and the name).
    function fileRow(area, file) {
        var row = element("tr");
        var name = element("td", undefined, "f");
        var to =
            file[1] === 0
                ? area.base + file[0].toLowerCase()
                : file[1] === 1
                  ? area.base + file[0]
                  : file[1];
        var link = null;
        if (to === null) {
            name.appendChild(element("span", file[0], "missing"));
        } else {
            link = element("a", file[0]);
            link.href = to;
            name.appendChild(link);
        }
        var date = element("td", undefined, "t");
        if (file[2] !== null) {
            var iso = new Date(file[2] * 864e5).toISOString().slice(0, 10);
            var time = element("time", iso);
            time.dateTime = iso;
            date.appendChild(time);
        }
        var listed = element("td", undefined, "t");
        var inList = element("a", "in its list");
        inList.href =
            area.page +
            "#" +
            encodeURIComponent(file[6] === 0 ? "file-" + file[0].toUpperCase() : file[6]);
        inList.appendChild(element("span", " " + file[0], "vh"));
        listed.appendChild(inList);
        row.append(
            name,
            date,
            file[1] === null ? element("td", "missing", "n missing") : element("td", file[3], "n"),
            element("td", file[4] < 0 ? "" : String(file[4]), "n"),
            listed,
            element("td", file[5], "d"),
        );
        return { row: row, focus: link || inList };
    }
    function draw(top, token, all, from) {
        out.textContent = "";
        var at = null;
        var table = null;
        var body = null;
        var rows = 0;
        var next = null;
        top.forEach((number, shown) => {
            var area = areaOf(number);
            var k = (number - area.first) % data.per;
            var file = got[leafOf(number)].map((column) => column[k]);
            if (area !== at) {
                at = area;
                table = areaTable(area);
                rows = 20;
            }
            if (rows === 20) {
                body = element("tbody");
                rows = 0;
                table.appendChild(body);
            }
            rows++;
            var made = fileRow(area, file);
            body.appendChild(made.row);
            if (shown === from) next = made.focus;
        });
        if (!all) return;
        status.textContent =
            hits.length === 0
                ? "No file matches."
                : (hits.length === 1 ? "1 file found" : hits.length + " files found") +
                  (hits.length > top.length ? ", the first " + top.length + " shown." : ".") +
                  note;
        if (hits.length > top.length) {
            var more = element("button", "Show 100 more");
            more.type = "button";
            more.addEventListener("click", () => {
                var from = limit;
                limit += 100;
                show(token, from);
            });
            out.appendChild(more);
        }
        if (next) next.focus();
    }
    function ask(query) {
        var token = ++run;
        limit = 100;
        box.value = query;
        out.textContent = "";
        if (query.trim() === "") {
            status.textContent = "";
            return;
        }
        var terms = /[*?]/.test(query) ? null : queryTerms(query, fold);
        note = terms === null ? passedOver(query.trim()) : "";
        if (terms !== null && terms.length === 0) {
            status.textContent = "No file matches.";
            return;
        }
        status.textContent = "Searching...";
        var firsts = data.areas.map((area) => area.first);
        var found =
            terms === null
                ? index.byName(query.trim())
                : index
                      .byTerms(terms)
                      .then(
                          (files) =>
                              files.ranked ||
                              (files.ranked = ranked(files.all, files.whole, firsts)),
                      );
        found.then(
            (found) => {
                if (token !== run) return;
                hits = found;
                return show(token);
            },
            () => {
                if (token === run) status.textContent = "The search index could not be loaded.";
            },
        );
    }
    function fromAddress() {
        return new URLSearchParams(location.hash.slice(1)).get("q");
    }
    function whenIdle(work) {
        if (window.requestIdleCallback) requestIdleCallback(work, { timeout: 1000 });
        else setTimeout(work, 50);
    }
    form.addEventListener("submit", (event) => {
        event.preventDefault();
        var address = new URLSearchParams();
        address.set("q", box.value);
        ask(box.value);
        whenIdle(() => {
            history.replaceState(null, "", "#" + address.toString());
        });
    });
    window.addEventListener("hashchange", () => {
        ask(fromAddress() || "");
    });
    var typed = new URLSearchParams(location.search).get("q");
    if (typed !== null) {
        var address = new URLSearchParams();
        address.set("q", typed);
        history.replaceState(null, "", location.pathname + "#" + address.toString());
    }
    ask(fromAddress() || "");
})();
