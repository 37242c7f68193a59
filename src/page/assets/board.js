// The script of a page with a table of files (class "files") and the place reserved for its
// filter before it (class "filter"): it sorts and filters the table and keeps both in the address.
//
// Sort keys and filter texts are read from the rows once, a slice at a time while the page is
// idle after loading (or at once if the visitor is quicker). A sort or a filter costs what the
// screen shows, not what the page holds: it sets the bodies aside as they are, makes new empty
// ones as tall as their rows will be, fills those on the screen at once and the others when the
// page is idle (or at once before printing or following a file's link). The rows the filter
// leaves out stay in the bodies set aside. The filter and the sort live in the address
// ("#q=text&sort=size-desc"), written when the page is idle, so that a reload or a copied link
// shows the same rows; "#file-..." is a row, never a filter. Whatever comes from the address is
// set as text only.
//
// A page with a Date column remembers in this browser alone (local storage: nothing is sent)
// the day this visitor last saw it, and marks the files dated after that day, with a box beside
// the filter that shows them alone and a button that forgets the visits. A reload in the same
// session keeps the visit before it; a first visit marks nothing.
(function () {
    "use strict";
    var table = document.querySelector("table.files");
    var place = document.querySelector(".filter");
    if (!table || !table.tBodies.length || !place) return;
    var rows = Array.prototype.slice.call(table.querySelectorAll("tbody>tr"));
    var count = rows.length;
    var heads = table.tHead.rows[0].cells;
    var each = Array.prototype.forEach;
    // By column: its name in the address, its kind (its heading's class) and each row's key.
    var names = [];
    var kinds = [];
    var keys = [];
    var texts = new Array(count); // each row's text for the filter, in lower case
    var read = 0; // the rows read so far
    var sorted = -1; // the column sorted by, if any
    var down = false;
    var order = null; // the rows in the sort's order
    var rowHeight = 0;
    var view = []; // the new bodies: each with the rows still to be put in it
    var unfilled = 0;
    var nextFill = 0;
    var filling = false;
    var keeping = false;
    var one = place.dataset.one;
    var many = place.dataset.many;
    var dated = -1; // the Date column, if any
    var lastVisit = ""; // the day of the visit before this one, as YYYY-MM-DD
    var newer = new Array(count); // whether each row is dated after it
    var onlyNewer = null; // the box that shows those alone
    each.call(heads, (head) => {
        kinds.push(head.className);
        keys.push(new Array(count));
    });
    var label = document.createElement("label");
    var box = document.createElement("input");
    var status = document.createElement("p");
    box.type = "search";
    box.id = "filter-box";
    box.placeholder = place.dataset.hint;
    label.htmlFor = box.id;
    label.textContent = "Filter";
    status.setAttribute("role", "status");
    place.append(label, box, status);
    each.call(heads, (head, column) => {
        if (head.textContent === "Date") dated = column;
    });
    if (dated >= 0) rememberVisit();

    // The day of the last visit, kept for this session, and today's in its place.
    function rememberVisit() {
        var key = "travex-visit " + location.pathname;
        var now = new Date();
        var today = [now.getFullYear(), now.getMonth() + 1, now.getDate()]
            .map((n) => String(n).padStart(2, "0"))
            .join("-");
        try {
            var before = sessionStorage.getItem(key);
            if (before === null) {
                before = localStorage.getItem(key) || "";
                sessionStorage.setItem(key, before);
            }
            localStorage.setItem(key, today);
            lastVisit = before;
        } catch {
            return; // storage refused: no marks
        }
        if (!lastVisit) return;
        var choice = document.createElement("label");
        onlyNewer = document.createElement("input");
        onlyNewer.type = "checkbox";
        choice.append(onlyNewer, " Since my last visit (" + lastVisit + ")");
        var forget = document.createElement("button");
        forget.type = "button";
        forget.textContent = "Forget my visits";
        forget.addEventListener("click", () => {
            localStorage.removeItem(key);
            sessionStorage.removeItem(key);
            forget.textContent = "Forgotten";
            forget.disabled = true;
        });
        place.insertBefore(choice, status);
        place.insertBefore(forget, status);
        place.classList.add("visited");
        onlyNewer.addEventListener("change", () => {
            lay();
            keepSoon();
        });
    }
    function readRow(i) {
        var cell = rows[i].firstElementChild;
        var text = "";
        for (var c = 0; cell; cell = cell.nextElementSibling, c++) {
            var shown =
                kinds[c] === "f" && cell.firstElementChild
                    ? cell.firstElementChild.textContent
                    : cell.textContent;
            if (kinds[c] === "n") {
                var bytes = cell.getAttribute("data-bytes");
                keys[c][i] =
                    bytes !== null
                        ? Number(bytes)
                        : shown === "" || cell.className !== "n"
                          ? -1
                          : Number(shown);
            } else {
                shown = shown.toLowerCase();
                keys[c][i] = shown;
                if (kinds[c] !== "t") text += shown + "\n";
            }
        }
        texts[i] = text;
        newer[i] = lastVisit !== "" && dated >= 0 && keys[dated][i] > lastVisit;
        if (newer[i]) rows[i].classList.add("newer");
    }
    function readAll() {
        while (read < count) readRow(read++);
    }
    function readSome(deadline) {
        do {
            for (var end = Math.min(count, read + 200); read < end; read++) readRow(read);
        } while (read < count && deadline.timeRemaining() > 2);
        if (read < count) whenIdle(readSome);
    }
    function say(shown) {
        status.textContent =
            shown === 0
                ? "No " + one + " matches the filter."
                : shown + " of " + count + " " + (count === 1 ? one : many) + " shown";
    }
    function fill(part) {
        if (!part.rows) return;
        for (var i = 0; i < part.rows.length; i++) part.body.appendChild(rows[part.rows[i]]);
        part.body.style.height = "";
        part.rows = null;
        unfilled--;
    }
    function fillAll() {
        view.forEach(fill);
    }
    function whenIdle(work) {
        if (window.requestIdleCallback) return requestIdleCallback(work, { timeout: 200 });
        setTimeout(() => {
            var end = Date.now() + 12;
            work({
                timeRemaining: function () {
                    return end - Date.now();
                },
            });
        }, 1);
    }
    function fillLater() {
        if (!filling) {
            filling = true;
            whenIdle(fillSome);
        }
    }
    function fillSome(deadline) {
        filling = false;
        while (unfilled) {
            while (!view[nextFill].rows) nextFill++;
            fill(view[nextFill]);
            if (deadline.timeRemaining() <= 4) break;
        }
        if (unfilled) fillLater();
    }
    function lay() {
        readAll();
        var wanted = box.value.toLowerCase();
        var shown = 0;
        var made = document.createDocumentFragment();
        var part = null;
        var i;
        if (!rowHeight) {
            var first = table.tBodies[0];
            rowHeight = first.rows.length ? first.offsetHeight / first.rows.length : 30;
        }
        each.call(Array.prototype.slice.call(table.tBodies), (body) => {
            if (!body.rows.length) {
                table.removeChild(body);
            } else if (body.className === "") {
                body.className = "old";
                body.removeAttribute("style");
            }
        });
        view = [];
        nextFill = 0;
        for (i = 0; i < count; i++) {
            var row = order ? order[i] : i;
            if (wanted !== "" && texts[row].indexOf(wanted) < 0) continue;
            if (onlyNewer && onlyNewer.checked && !newer[row]) continue;
            if (!part || part.rows.length === 100) {
                part = { body: document.createElement("tbody"), rows: [] };
                view.push(part);
                made.appendChild(part.body);
            }
            part.rows.push(row);
            shown++;
        }
        unfilled = view.length;
        view.forEach((part) => {
            var height = Math.ceil(part.rows.length * rowHeight) + "px";
            part.body.style.height = height;
            part.body.style.containIntrinsicSize = "auto " + height;
        });
        table.insertBefore(made, table.tBodies[0]);
        for (i = 0; i < view.length; i++) {
            var bounds = view[i].body.getBoundingClientRect();
            if (bounds.top > innerHeight) break;
            if (bounds.bottom >= 0) fill(view[i]);
        }
        if (i < view.length) fill(view[i]);
        if (unfilled) fillLater();
        say(shown);
    }
    function sort(column, descending) {
        readAll();
        sorted = column;
        down = descending;
        var key = keys[column];
        order = new Array(count);
        for (var i = 0; i < count; i++) order[i] = i;
        order.sort((p, q) => {
            if (key[p] < key[q]) return down ? 1 : -1;
            if (key[p] > key[q]) return down ? -1 : 1;
            return p - q;
        });
        for (i = 0; i < heads.length; i++) heads[i].removeAttribute("aria-sort");
        heads[column].setAttribute("aria-sort", down ? "descending" : "ascending");
    }
    function keepSoon() {
        if (!keeping) {
            keeping = true;
            whenIdle(keep);
        }
    }
    function keep() {
        if (!keeping) return;
        keeping = false;
        var address = new URLSearchParams();
        if (box.value !== "") address.set("q", box.value);
        if (sorted >= 0) address.set("sort", names[sorted] + "-" + (down ? "desc" : "asc"));
        var text = address.toString();
        history.replaceState(
            null,
            "",
            text === "" ? location.pathname + location.search : "#" + text,
        );
    }
    function fromAddress() {
        keeping = false;
        var hash = location.hash.slice(1);
        var toRow = hash.indexOf("file-") === 0;
        var address = new URLSearchParams(toRow ? "" : hash);
        var asked = address.get("q");
        var by = /^(.*)-(asc|desc)$/.exec(address.get("sort") || "");
        var wanted = asked === null ? "" : asked;
        if (by && names.indexOf(by[1]) >= 0) {
            sort(names.indexOf(by[1]), by[2] === "desc");
        } else if (wanted === box.value && !order && !(onlyNewer && onlyNewer.checked)) {
            return say(count);
        }
        box.value = wanted;
        lay();
        var target = toRow && document.getElementById(hash);
        if (target) {
            fillAll();
            target.scrollIntoView();
        }
    }
    each.call(heads, (head, column) => {
        names.push(head.textContent.toLowerCase().replace(/\s+/g, "-"));
        var button = document.createElement("button");
        button.type = "button";
        button.textContent = head.textContent;
        head.textContent = "";
        head.appendChild(button);
        button.addEventListener("click", () => {
            sort(column, sorted === column ? !down : false);
            lay();
            keepSoon();
        });
    });
    box.addEventListener("input", () => {
        lay();
        keepSoon();
    });
    window.addEventListener("hashchange", fromAddress);
    window.addEventListener("beforeprint", fillAll);
    fromAddress();
    whenIdle(readSome);
})();
