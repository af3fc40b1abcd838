#!/usr/bin/python3
"""The page in headless Chromium, driven as a user would (file inputs, clicks,
keys, drops, files deleted or rewritten after they were chosen), against
korvane-cli on the same files: the messages it shows and the bytes it
downloads must be korvane-cli's. The page is opened from its folder, then
from a static host, in English as korvane-cli under LANGUAGE=en; then in
French, and switched from one language to the other.

Usage: page_test.py SITE_FOLDER KORVANE_CLI EXAMPLES_FOLDER
"""
import functools
import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

SITE, CLI, EXAMPLES = sys.argv[1:4]
WAIT = 60  # seconds a step may take before the test gives up on it
PREFIX = "korvane-cli: "
WORK = None  # the folder of the run's files, where korvane-cli runs
LANGUAGE = "en"  # the page's, and korvane-cli's to compare with


def cli(*args):
    """korvane-cli's status, standard output and standard error, run where
    the files are, so that it names them as the page does, in the page's
    language."""
    environment = dict(os.environ, LANGUAGE=LANGUAGE)
    done = subprocess.run([CLI, *args], capture_output=True, cwd=WORK, env=environment)
    return done.returncode, done.stdout, done.stderr.decode()


def shown(stderr):
    """korvane-cli's messages as the page shows them, without its prefix."""
    return "\n".join(line[len(PREFIX):] if line.startswith(PREFIX) else line
                     for line in stderr.splitlines())


def max_text(entries):
    """entries definition lines with distinct 10-character names: 3526 is
    the largest table such names make, 3527 one entry too many."""
    lines = []
    for i in range(entries):
        name = "N" + format(i * 7919 % 10**9, "09d")
        lines.append("=%s\tEQU #%05X *" % (name, i * 2654435761 % 0x100000))
    return ("\n".join(lines) + "\n").encode()


class Page:
    def __init__(self, downloads, language="en"):
        self.downloads = downloads
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,900",
                     "--lang=" + language):
            options.add_argument(flag)
        options.add_experimental_option("prefs", {
            "download.default_directory": downloads,
            "download.prompt_for_download": False,
            "intl.accept_languages": language,
        })
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        # Chromium leaves a folder of its own in TMPDIR even when it ends
        # well: this one goes with the browser.
        self.temporary = tempfile.mkdtemp(prefix="korvane-browser-")
        self.service = Service("/usr/bin/chromedriver", env=dict(os.environ, TMPDIR=self.temporary))
        try:
            self.driver = webdriver.Chrome(service=self.service, options=options)
        except BaseException:
            shutil.rmtree(self.temporary, ignore_errors=True)
            raise

    def close(self):
        """Ends the browser and the driver, and waits for them."""
        try:
            self.driver.quit()
        finally:
            process = getattr(self.service, "process", None)
            if process and process.poll() is None:
                process.kill()
            if process:
                process.wait()
            shutil.rmtree(self.temporary, ignore_errors=True)

    def find(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def text(self, element_id):
        """The element's text, or None when the page has no such element."""
        return self.driver.execute_script(
            "const e = document.getElementById(arguments[0]); return e ? e.textContent : null", element_id)

    def status(self):
        return self.text("status")

    def settle(self):
        """Waits until the page has answered the last request."""
        WebDriverWait(self.driver, WAIT).until(lambda d: not self.status().endswith("…"))

    def choose(self, input_id, path):
        self.find(input_id).send_keys(path)
        self.settle()

    def download(self, button_id, name, key=None):
        """Clicks the button, or presses the key on it, and returns the
        bytes of the file it downloads."""
        target = os.path.join(self.downloads, name)
        if os.path.exists(target):
            os.remove(target)
        if key:
            self.find(button_id).send_keys(key)
        else:
            self.find(button_id).click()
        deadline = time.monotonic() + WAIT
        while not os.path.exists(target) or any(f.endswith(".crdownload") for f in os.listdir(self.downloads)):
            if time.monotonic() > deadline:
                return "no download of %s; the folder holds %s" % (name, sorted(os.listdir(self.downloads)))
            time.sleep(0.05)
        with open(target, "rb") as f:
            return f.read()


failures = []


def clip(value):
    return value[:400] if isinstance(value, (str, bytes)) else value


def expect(what, got, wanted):
    if got != wanted:
        failures.append(what)
        print("%s:\n  page:        %r\n  korvane-cli: %r" % (what, clip(got), clip(wanted)), flush=True)


FIGURES = ("entries", "nibbles", "bytes", "buckets", "entrées", "quartets", "octets", "seaux")  # either language
# The page's own words that the checks read, in French.
FRENCH = {
    "No warning, no error.": "Aucun avertissement, aucune erreur.",
    "No finding: the table is sound.": "Aucun défaut : la table est saine.",
    "Found by value": "Trouvé par valeur",
    "Found by name": "Trouvé par nom",
    "Ready.": "Prêt.",
}
# Words of one language that the page never shows in the other.
FRENCH_WORDS = ("Télécharger", "Fichier de table", "Chercher par", "Avertissements", "Prêt", "Champ par champ",
                "Entrées par seau", "Lignes de définition", "Aucun défaut", "Trouvé par", "Seau", "Quartet")
ENGLISH_WORDS = ("Download", "Table file", "Find by", "Warnings", "Ready", "Field by field", "Entries per bucket",
                 "Definition lines", "No finding", "Found by", "Bucket", "Nibble")


def said(english):
    """One of the page's own texts, in the language it speaks now."""
    return FRENCH[english] if LANGUAGE == "fr" else english


def words_of_the_language():
    """What stands between a line's place and its message in convert's
    warnings (": Avertissement : "), and how check's finding of a cut line
    begins, which convert gives in words of its own: korvane-cli's, in the
    language it speaks now."""
    global WARNED, CUT
    with open(os.path.join(WORK, "probe.txt"), "wb") as f:
        f.write(b"=A\tequ #1 *\n=CUT\tEQU #1 *" + b"x" * 5000 + b"\n")
    warning = cli("convert", "probe.txt", "probe.hp")[2].splitlines()[0]
    found = cli("check", "probe.txt")[1].decode().splitlines()
    WARNED = warning[len(PREFIX + "probe.txt:1"):-len(found[0].split(": ", 1)[1])]
    CUT = found[1].split(": ", 1)[1].split("4096")[0]
    os.remove(os.path.join(WORK, "probe.txt"))


def convert_messages(name, stderr):
    """convert's messages. It warns, with the line, wherever check finds a
    line that it stores otherwise than the line says, and in its own words
    for a cut line: each line's warnings are those korvane-cli gives, then
    those of check's findings that it does not give already."""
    at = re.compile(r"^%s%s:(\d+): " % (PREFIX, re.escape(name)))
    line_of = lambda l: int(at.match(l).group(1)) if at.match(l) else 0
    told = [l for l in stderr.splitlines() if not l.split(":")[0].strip() in FIGURES]
    warned = [l for l in told if line_of(l) and WARNED in l]
    found = re.compile(r"^%s:(\d+): (.*)$" % re.escape(name))
    for m in map(found.match, cli("check", name)[1].decode().splitlines()):
        warning = m and "%s%s:%s%s%s" % (PREFIX, name, m.group(1), WARNED, m.group(2))
        if m and not m.group(2).startswith(CUT) and warning not in warned:
            warned.append(warning)
    warned.sort(key=line_of)  # stable: each line's in the order given
    return warned + [l for l in told if l not in warned]


def check_text(page, folder, name):
    """A definitions text: convert's messages, figures and table."""
    path = os.path.join(folder, name)
    table = os.path.join(folder, "cli-" + name + ".hp")
    status, _, stderr = cli("convert", "-v", name, table)
    figures = [l for l in stderr.splitlines() if l.split(":")[0].strip() in FIGURES]
    messages = convert_messages(name, stderr) if status == 0 else stderr.splitlines()
    page.choose("text-file", path)
    expect(name + ": messages", page.text("messages"), shown("\n".join(messages)) or said("No warning, no error."))
    enabled = page.find("save-table").is_enabled()
    expect(name + ": a table to download", enabled, status == 0)
    if status == 0 and enabled:
        expect(name + ": figures", page.text("figures"), "\n".join(figures) + "\n")
        with open(table, "rb") as f:
            expect(name + ": table bytes", page.download("save-table", os.path.splitext(name)[0] + ".hp"), f.read())
        check_converted_table(page, name, table, figures)


def check_converted_table(page, name, table, figures):
    """The table just converted is open in the Table section, as if it had
    been chosen there: its name in the input, its views, and finds in it."""
    hp = os.path.splitext(name)[0] + ".hp"
    chosen = page.driver.execute_script(
        "const f = document.getElementById('table-file').files; return f.length ? f[0].name : null")
    expect(name + ": the table opened", chosen, hp)
    expect(name + ": the table opened, its figures", page.text("table-figures"), "\n".join(figures) + "\n")
    _, loaded, _ = cli("load", table)
    expect(name + ": the table opened, its lines", page.text("lines"), loaded.decode().replace("\r\n", "\n"))
    check_chart(page, name, figures)
    rows = field_rows(page)
    check_fields(name, rows, int(figures[1].split(":")[1]))


def field_rows(page):
    """The field view's rows, each its cells' texts between TABs, from its
    first page to its last; it is left on its first."""
    return page.driver.execute_script("""
        const rows = [];
        const pages = document.getElementById('fields-pages');
        const paged = pages && !pages.hidden;
        const previous = document.getElementById('fields-previous');
        const next = document.getElementById('fields-next');
        while (paged && !previous.disabled)
            previous.click();
        for (;;) {
            const table = document.querySelector('#fields table');
            if (table)
                rows.push(...[...table.tBodies].flatMap((b) => [...b.rows])
                    .map((r) => [...r.cells].map((c) => c.textContent).join('\\t')));
            if (!paged || next.disabled)
                break;
            next.click();
        }
        while (paged && !previous.disabled)
            previous.click();
        return rows;""")


def check_field_columns(page, name):
    """The field view is a table with a header cell for each column, every
    row has as many cells, and each column's cells start at one x."""
    layout = page.driver.execute_script("""
        const table = document.querySelector('#fields table');
        if (!table)
            return null;
        const head = [...table.tHead.rows[0].cells];
        const rows = [...table.tBodies].flatMap((b) => [...b.rows]);
        const lefts = head.map((c) => c.getBoundingClientRect().left);
        return {
            header: head.map((c) => c.tagName + ':' + c.textContent),
            counts: [...new Set(rows.map((r) => r.cells.length))],
            shifted: rows.flatMap((r, i) => [...r.cells].filter((c, k) =>
                Math.abs(c.getBoundingClientRect().left - lefts[k]) > 0.5).map((c) => i)).slice(0, 5),
        };""")
    if layout is None:
        expect(name + ": a field table", None, "a <table> in #fields")
        return
    expect(name + ": field header cells", [h.split(":")[0] for h in layout["header"]], ["TH"] * 4)
    expect(name + ": cells per field row", layout["counts"], [4] if layout["counts"] else [])
    expect(name + ": field rows whose cells leave their column", layout["shifted"], [])


def check_chart(page, name, figures):
    """The bucket counts drawn: one bar for each, as tall as its count, and
    the counts as text for a screen reader."""
    counts = [int(c) for c in figures[3].split(":")[1].split()]
    chart = page.driver.execute_script("""
        const svg = document.querySelector('#chart svg');
        if (!svg)
            return null;
        return {
            bars: [...svg.querySelectorAll('rect.bar')].map((r) => Number(r.getAttribute('height'))),
            axes: [...svg.querySelectorAll('.axis-label')].map((t) => t.textContent),
            text: [...document.querySelectorAll('#chart-counts td')].map((c) => c.textContent),
        };""")
    if chart is None:
        expect(name + ": a bucket chart", None, "an <svg> in #chart")
        return
    expect(name + ": bars", len(chart["bars"]), len(counts))
    top = max(counts) or 1
    tallest = max(chart["bars"]) or 1
    expect(name + ": bar heights", [round(h / tallest * top, 3) for h in chart["bars"]], [float(c) for c in counts])
    expect(name + ": axis labels", len(chart["axes"]), 2)
    expect(name + ": the counts as text", chart["text"], [str(c) for c in counts])


def check_fields(name, rows, nibbles):
    """The fields tile the object from nibble 0, with no gap and no overlap."""
    at = 0
    for row in rows:
        offset, digits = row.split("\t")[:2]
        if int(offset) != at:
            expect(name + ": the field after nibble %d" % at, row, "a field at %d" % at)
            return
        at += len(digits)
    if nibbles is not None:
        expect(name + ": the fields' end", at, nibbles)


def check_table(page, folder, name, lookups, text=None):
    """A table: load's text, dump's listing, check's findings, find's answers,
    and, for a table korvane-cli wrote from text, convert's figures."""
    path = os.path.join(folder, name)
    page.choose("table-file", path)
    nibbles = None
    if text:
        figures = [l for l in cli("convert", "-v", text, "copy-" + name)[2].splitlines() if l.split(":")[0].strip() in FIGURES]
        expect(name + ": figures", page.text("table-figures"), "\n".join(figures) + "\n")
        nibbles = int(figures[1].split(":")[1])
    loaded = os.path.join(folder, "cli-" + name + ".txt")
    status, _, stderr = cli("load", name, loaded)
    expect(name + ": load's error", page.text("table-error"), shown(stderr).rstrip("\n"))
    # What can be read of the fields, then the reader's error.
    fields = field_rows(page)
    if status != 0:
        expect(name + ": the fields' error", page.text("fields-error"), shown(stderr).rstrip("\n"))
    check_fields(name, fields, nibbles)
    if fields or status == 0:
        check_field_columns(page, name)
    if text:
        check_chart(page, name, figures)
    _, findings, _ = cli("check", name)
    expect(name + ": findings", page.text("findings"),
           findings.decode().rstrip("\n") or (said("No finding: the table is sound.") if status == 0 else ""))
    if status == 0:
        with open(loaded, "rb") as f:
            wanted = f.read()
        expect(name + ": text bytes", page.download("save-text", os.path.splitext(name)[0] + ".txt", Keys.ENTER),
               wanted)
        expect(name + ": shown lines", page.text("lines"), wanted.decode().replace("\r\n", "\n"))
    _, listing, stderr = cli("dump", name)
    expect(name + ": listing", page.text("listing"), listing.decode() or shown(stderr).rstrip("\n"))
    # Each answer starts with its query, and the box says which search it answers.
    for field, query in lookups:
        page.driver.execute_script("document.getElementById('found').textContent = ''")
        box = page.find(field)
        box.clear()
        box.send_keys(query, Keys.ENTER)
        _, out, err = cli("find", "--value", query, name) if field == "find-value" else cli("find", name, query)
        WebDriverWait(page.driver, WAIT).until(lambda d: page.text("found") != "")
        expect(name + ": found " + query, page.text("found").rstrip("\n"),
               query + ": " + (out.decode() + shown(err)).rstrip("\n"))
        expect(name + ": what the answer to %s answers" % query, page.text("found-heading"),
               said("Found by value" if field == "find-value" else "Found by name"))


def check_names_shown(page, folder):
    """A name that is UTF-8 shows as UTF-8, any other byte for byte as
    Latin-1, as korvane-cli shows them on a terminal; the bytes of the text
    downloaded are the table's, as load writes them."""
    with open(os.path.join(folder, "latin1.txt"), "wb") as f:
        f.write(b"=\xc9CRIRE\tEQU #1 *\n=\xc3\x89CRIRE\tEQU #2 *\n")
    subprocess.run([CLI, "convert", os.path.join(folder, "latin1.txt"), os.path.join(folder, "latin1.hp")], check=True)
    page.choose("table-file", os.path.join(folder, "latin1.hp"))
    expect("latin1.hp: shown lines", page.text("lines"), "=\u00c9CRIRE\tEQU #00001 *\n=\u00c9CRIRE\tEQU #00002 *\n")
    loaded = os.path.join(folder, "cli-latin1.txt")
    cli("load", "latin1.hp", loaded)
    with open(loaded, "rb") as f:
        expect("latin1.hp: text bytes", page.download("save-text", "latin1.txt", Keys.ENTER), f.read())


def drop(page, folder, names):
    """Drops the files at once, as several files dragged onto the page."""
    files = []
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            files.append([name, list(f.read())])
    page.driver.execute_script("""
        const transfer = new DataTransfer();
        for (const [name, bytes] of arguments[0])
            transfer.items.add(new File([new Uint8Array(bytes)], name));
        document.querySelector('main').dispatchEvent(
            new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));""", files)


def check_drop(page, folder):
    """A dropped file goes the way its first bytes say: a table to the
    table's views, anything else to convert."""
    for name, view, wanted in (("entries.hp", "lines", "=DOBINT\tEQU #02911 *"),
                               ("warnings.txt", "messages", "warnings.txt:2" + WARNED)):
        drop(page, folder, [name])
        WebDriverWait(page.driver, WAIT).until(lambda d: page.status().startswith(name))
        page.settle()
        expect(name + " dropped", page.text(view)[:len(wanted)], wanted)


def check_drop_several(page, folder):
    """Several files dropped at once: the page takes the first, as it takes
    one file at a time, and says which it took and which it left."""
    drop(page, folder, ["warnings.txt", "entries.hp", "names.txt"])
    WebDriverWait(page.driver, WAIT).until(lambda d: page.status().startswith("warnings.txt"))
    page.settle()
    expect("several dropped: what the page says", page.text("dropped"),
           "Took warnings.txt; left entries.hp, names.txt: drop one file at a time.")
    wanted = "warnings.txt:2" + WARNED
    expect("several dropped: the first converted", page.text("messages")[:len(wanted)], wanted)
    # One file dropped next: the words about the last drop go.
    drop(page, folder, ["entries.hp"])
    WebDriverWait(page.driver, WAIT).until(lambda d: page.status() == "entries.hp read.")
    expect("one dropped after several: what the page says", page.text("dropped"), "")


def rewrite(path, data):
    """Writes the file anew, its time of change a minute on, as an editor
    saving it would leave it."""
    with open(path, "wb") as f:
        f.write(data)
    later = os.stat(path).st_mtime + 60
    os.utime(path, (later, later))


def check_changed_files(page, work):
    """A chosen file that is deleted or rewritten before the page reads it:
    the page says so in its own words, naming the file, and never shows the
    browser's exception. A table once read is the page's: its finds read no
    file, and answer from the table as it was read."""
    folder = os.path.join(work, "chosen")
    os.mkdir(folder)
    again = " changed or went away after it was chosen: choose it again."
    long_text = os.path.join(work, "over-64-mib.txt")

    def found_after_find():
        """What Find by name answers, once it has answered."""
        page.driver.execute_script("document.getElementById('found').textContent = ''")
        box = page.find("find-name")
        box.clear()
        box.send_keys("DUP", Keys.ENTER)
        WebDriverWait(page.driver, WAIT).until(lambda d: page.text("found") != "")
        return page.text("found")

    with open(os.path.join(work, "entries.hp"), "rb") as f:
        entries = f.read()
    entries_dup = "DUP: " + cli("find", "entries.hp", "DUP")[1].decode()
    remove = os.remove
    rewritten = lambda p: rewrite(p, entries[:100])
    # A table read, then deleted or rewritten, then looked up in.
    for name, change in (("gone.hp", remove), ("rewritten.hp", rewritten)):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(entries)
        page.choose("table-file", path)
        expect(name + ": opened", page.status(), name + " read.")
        change(path)
        expect(name + ": found after the change", found_after_find(), entries_dup)
    # Tables chosen while the page converts a long text, deleted or rewritten
    # before their turn comes: read whole, or over 64 MiB and read in pieces.
    for name, source, change in (("late-gone.hp", None, remove), ("late-rewritten.hp", None, rewritten),
                                 ("late-big.txt", long_text, remove)):
        path = os.path.join(folder, name)
        if source:
            shutil.copyfile(source, path)
        else:
            with open(path, "wb") as f:
                f.write(entries)
        # The same file chosen again is no change to the input: it is emptied first.
        page.driver.execute_script("document.getElementById('text-file').value = ''")
        page.find("text-file").send_keys(long_text)
        page.find("table-file").send_keys(path)
        change(path)
        WebDriverWait(page.driver, WAIT).until(lambda d: page.text("table-error") != "")
        page.settle()
        expect(name + ": what the page says", page.text("table-error"), name + again)
        expect(name + ": no find in it", page.find("find-by-name").is_enabled(), False)
    # A text chosen while the page converts a long one, deleted before its
    # turn comes.
    late = os.path.join(folder, "late.txt")
    shutil.copyfile(os.path.join(work, "entries.txt"), late)
    page.driver.execute_script("document.getElementById('text-file').value = ''")
    page.find("text-file").send_keys(long_text)
    page.find("text-file").send_keys(late)
    os.remove(late)
    WebDriverWait(page.driver, WAIT).until(lambda d: page.status().startswith("late.txt"))
    page.settle()
    expect("late.txt: messages", page.text("messages"), "late.txt" + again)
    expect("late.txt: status", page.status(), "late.txt: no table written.")
    shown_text = page.driver.execute_script("return document.body.textContent")
    expect("the browser's exceptions shown", [e for e in ("NotFoundError", "NotReadableError", "DOMException")
                                              if e in shown_text], [])
    # The table code still answers, after a file that went away under its reading.
    page.choose("table-file", os.path.join(work, "entries.hp"))
    expect("found after a file that went away", found_after_find(), entries_dup)


def check_chosen_again(page, work):
    """A file chosen again, the same or changed since, is read again, as
    the page asks after a file changed or went away; a chooser opened and
    cancelled leaves the input holding what it held."""
    path = os.path.join(work, "again.txt")
    open_chooser = "arguments[0].dispatchEvent(new MouseEvent('click'))"
    for lines, entries in ((b"=A\tEQU #1 *\r\n", 1), (b"=A\tEQU #1 *\r\n", 1),
                           (b"=A\tEQU #1 *\r\n=B\tEQU #2 *\r\n", 2)):
        if entries == 2:
            rewrite(path, lines)
        elif not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(lines)
        page.driver.execute_script("document.getElementById('figures').textContent = ''")
        page.driver.execute_script(open_chooser, page.find("text-file"))
        page.choose("text-file", path)
        expect("again.txt chosen with %d entries: read" % entries, page.text("figures") != "", True)
        expect("again.txt chosen with %d entries: its lines" % entries, page.text("lines").count("EQU #"), entries)
    # Chromium fires no change for the file the input holds (a "cancel"
    # instead), as a user meets it; the driver's choice may not show it.
    files = "return document.getElementById('text-file').files"
    page.driver.execute_script(open_chooser, page.find("text-file"))
    expect("the chooser open: the file the input held", len(page.driver.execute_script(files)), 0)
    page.driver.execute_script("arguments[0].dispatchEvent(new Event('cancel'))", page.find("text-file"))
    expect("a cancelled chooser: the file it held",
           [f["name"] for f in page.driver.execute_script(files)], ["again.txt"])


def check_control_bytes_in_names(page, work):
    """A file's name in the page's own lines shows its control characters
    as the table code's messages do, \\xHH."""
    name = "c\x01\x1b.txt"
    shutil.copyfile(os.path.join(work, "entries.txt"), os.path.join(work, name))
    page.choose("text-file", os.path.join(work, name))
    expect("a name with control bytes: the status", page.status(), "c\\x01\\x1B.txt: table c\\x01\\x1B.hp ready.")
    expect("a name with control bytes: the download", page.text("save-table"), "Download c\\x01\\x1B.hp")
    os.remove(os.path.join(work, name))


def check_labels_follow_the_file(page, work):
    """After a good file and then a damaged one, nothing the page labels or
    says names the good one any more."""
    folder = os.path.join(work, "labels")
    os.mkdir(folder)
    with open(os.path.join(work, "entries.hp"), "rb") as f:
        good = f.read()
    with open(os.path.join(work, "entries.txt"), "rb") as f:
        text = f.read()
    files = {"good.txt": text, "damaged.txt": b"=BIG\tEQU #123456 *\n", "good.hp": good, "damaged.hp": good[:200]}
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    for input_id, names in (("text-file", ("good.txt", "damaged.txt")), ("table-file", ("good.hp", "damaged.hp"))):
        for name in names:
            page.choose(input_id, os.path.join(folder, name))
        box = page.find("find-name")
        box.clear()
        box.send_keys("DUP", Keys.ENTER)
        WebDriverWait(page.driver, WAIT).until(lambda d: page.text("found") != "")
    labels = page.driver.execute_script("""
        const named = [...document.querySelectorAll('button, label, h1, h2, h3, h4, th, caption, #status, #dropped')]
            .map((e) => e.textContent);
        for (const e of document.querySelectorAll('[aria-label]'))
            named.push(e.getAttribute('aria-label'));
        for (const e of document.querySelectorAll('input[type=file]'))
            named.push(...[...e.files].map((f) => f.name));
        return named;""")
    expect("labels naming the good files after damaged ones", [l for l in labels if "good" in l], [])
    expect("the text's download after a damaged text", page.find("save-table").is_enabled(), False)
    expect("the table's download after a damaged table", page.find("save-text").is_enabled(), False)


def check_long_lines_wrap(page, work):
    """At a phone's width a long warning wraps: no view of the page scrolls
    sideways, its warnings' box no more than the page."""
    name = "long-name.txt"
    long_name = "L" * 200
    with open(os.path.join(work, name), "wb") as f:
        f.write(("=%s\tEQU #1 *\n=%s\tEQU #2 *\n=NINE\tEQU #000012345 *\n" % (long_name, long_name)).encode())
    page.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 360, "height": 800, "deviceScaleFactor": 2, "mobile": True})
    try:
        page.choose("text-file", os.path.join(work, name))
        expect(name + ": the long warning shown", long_name in page.text("messages"), True)
        wide = page.driver.execute_script("""
            return [...document.querySelectorAll('pre, #fields, #chart')]
                .filter((e) => e.offsetParent !== null && e.scrollWidth > e.clientWidth)
                .map((e) => e.id + ': ' + e.scrollWidth + ' > ' + e.clientWidth);""")
        expect(name + ": views that scroll sideways at 360 pixels", wide, [])
    finally:
        page.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def check_keyboard_and_layout(page):
    """Tab reaches every control, each has a name, and no screen width
    down to a phone's (or 200% zoom) makes the page scroll sideways."""
    controls = page.driver.execute_script("""
        return [...document.querySelectorAll('input, button, pre, [tabindex]')].map((e) => [e.id,
            e.labels && e.labels.length > 0 || e.hasAttribute('aria-label') || e.hasAttribute('aria-labelledby')
            || e.tagName === 'BUTTON' && e.textContent.trim() !== '']);""")
    expect("controls without a name", [c for c, named in controls if not named], [])
    body = page.driver.find_element(By.TAG_NAME, "body")
    body.click()
    reached = set()
    for _ in range(3 * len(controls)):
        ActionChains(page.driver).send_keys(Keys.TAB).perform()
        reached.add(page.driver.execute_script("return document.activeElement.id"))
    enabled = page.driver.execute_script("""
        return [...document.querySelectorAll('input, button, pre, [tabindex]')]
            .filter((e) => !e.disabled && e.offsetParent !== null).map((e) => e.id);""")
    expect("controls Tab does not reach", sorted(set(enabled) - reached), [])
    for width in (360, 600):
        page.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": 800, "deviceScaleFactor": 2, "mobile": True})
        overflow = page.driver.execute_script(
            "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
        expect("sideways scroll at %d pixels wide" % width, overflow, 0)
    page.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def page_words(page):
    """Everything the page shows or names: its text, its controls' names and
    titles, and its chart's words."""
    return page.driver.execute_script("""
        const said = [document.body.innerText];
        for (const e of document.querySelectorAll('[aria-label], [title]'))
            said.push(e.getAttribute('aria-label') || '', e.getAttribute('title') || '');
        for (const e of document.querySelectorAll('svg title, svg desc, svg text'))
            said.push(e.textContent);
        return said.join('\\n');""")


def check_language_shown(page, language, what):
    """The page in that language: its lang, and no word of the other one."""
    expect(what + ": the page's lang", page.driver.execute_script("return document.documentElement.lang"), language)
    words = page_words(page)
    expect(what + ": words of the other language", [w for w in (ENGLISH_WORDS if language == "fr" else FRENCH_WORDS)
                                                    if w in words], [])


def check_languages(work, downloads):
    """The page in French for a browser that asks for French, with the table
    code's messages in French as korvane-cli gives them; the switch to
    English and back, kept across a reload; English for a browser that asks
    for another language."""
    global LANGUAGE
    site = "file://" + os.path.join(SITE, "index.html")
    page = Page(downloads, "fr")
    try:
        LANGUAGE = "fr"
        words_of_the_language()
        page.driver.get(site)
        WebDriverWait(page.driver, WAIT).until(lambda d: page.status() == "Prêt.")
        check_language_shown(page, "fr", "French, ready")
        check_text(page, work, "warnings.txt")
        check_table(page, work, "entries.hp", [("find-name", "DUP"), ("find-value", "#FFFFF")], "entries.txt")
        check_table(page, work, "cut.hp", [("find-name", "DUP")])
        expect("French: the status", page.status(), "cut.hp : non lu.")
        check_language_shown(page, "fr", "French, a text and tables shown")
        expect("French: the switch", [page.find(b).get_attribute("aria-pressed") for b in ("language-fr", "language-en")],
               ["true", "false"])

        page.find("language-en").click()
        WebDriverWait(page.driver, WAIT).until(lambda d: page.status() == "Ready.")
        LANGUAGE = "en"
        words_of_the_language()
        check_text(page, work, "warnings.txt")
        check_table(page, work, "bad-offset.hp", [])
        check_language_shown(page, "en", "switched to English")
        page.driver.refresh()
        WebDriverWait(page.driver, WAIT).until(lambda d: page.status() in ("Ready.", "Prêt."))
        expect("English kept across a reload", page.status(), "Ready.")
        page.find("language-fr").click()
        WebDriverWait(page.driver, WAIT).until(lambda d: page.status() in ("Ready.", "Prêt.") and
                                               page.driver.execute_script("return document.documentElement.lang") == "fr")
        expect("switched back to French", page.status(), "Prêt.")
    finally:
        page.close()
        LANGUAGE = "en"
        words_of_the_language()
    page = Page(downloads, "de")
    try:
        page.driver.get(site)
        WebDriverWait(page.driver, WAIT).until(lambda d: page.status() in ("Ready.", "Prêt."))
        expect("a browser that asks for German", page.status(), "Ready.")
        # The browser's list of languages as the page reads it: the first
        # French or English one decides, others alone are English, none French.
        for languages, wanted in (([], "Prêt."), (["de", "fr-CA", "en"], "Prêt."), (["es", "en-GB", "fr"], "Ready."),
                                  (["de", "it"], "Ready."), (["FR_be"], "Prêt.")):
            script = page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
                "Object.defineProperty(navigator, 'languages', {get: () => %s});"
                "Object.defineProperty(navigator, 'language', {get: () => %s});")
                % (json.dumps(languages), json.dumps(languages[0] if languages else ""))})
            page.driver.get(site)
            WebDriverWait(page.driver, WAIT).until(lambda d: page.status() in ("Ready.", "Prêt."))
            expect("a browser that asks for %s" % languages, page.status(), wanted)
            page.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", script)
    finally:
        page.close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def network_requests(page):
    """Every URL the page asked for that is not one of its own files."""
    asked = []
    for entry in page.driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            url = message["params"]["request"]["url"]
            if not (url.startswith("file://" + SITE) or url.startswith("blob:") or url.startswith("data:")):
                asked.append(url)
    return asked


def main():
    if not os.path.isfile(os.path.join(SITE, "korvane.js")):
        print("page_test: no page in %s; make web builds it" % SITE)
        return 1
    global WORK
    work = WORK = tempfile.mkdtemp(prefix="korvane-web-")
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    # A stop from CTest's timeout still ends the browser.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("page_test: stopped"))
    page = None
    try:
        shutil.copy(os.path.join(EXAMPLES, "entries.txt"), work)
        cases = {
            "warnings.txt": b"* a comment\n=CUT\tEQU #1 *" + b"x" * 5000 + b"\n=DUP\tEQU #2C5 *\n"
                            b"=SPACED    EQU   #0ABC\n=LOW\tequ #5 *\n=NOHASH\tEQU 5 *\n=ZZ\tEQU #31ZZ *\n"
                            b"=NINE\tEQU #000012345 *\n=\tEQU #5 *\n=DUP\tEQU #2C6 *\n=STYLE EQU #7 *\n",
            "no-definitions.txt": b"* nothing but comments\n\n",
            "too-large-value.txt": b"=OK\tEQU #1 *\n=BIG\tEQU #123456 *\n",
            "names.txt": "=CAFÉ\tEQU #1 *\n=À\tEQU #2 *\n=日本\tEQU #3 *\n".encode(),
            "largest.txt": max_text(3526),
            # Past 64 MiB the worker reads a file in pieces instead of whole.
            "over-64-mib.txt": b"* a comment line, one of many\n" * (67 * 2**20 // 30) + b"=LAST\tEQU #1 *\n",
            "one-too-many.txt": max_text(3527),
        }
        for name, data in cases.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        # The tables korvane-cli writes, and damaged ones.
        for name in ("entries", "names", "largest"):
            subprocess.run([CLI, "convert", os.path.join(work, name + ".txt"), os.path.join(work, name + ".hp")],
                           check=True)
        with open(os.path.join(work, "entries.hp"), "rb") as f:
            entries = f.read()
        damaged = {
            "cut.hp": entries[:200],
            "header-only.hp": entries[:10],
            "bad-offset.hp": entries[:300] + bytes([entries[300] ^ 0x5A]) + entries[301:],
            "garbage.hp": b"HPHP48-S" + bytes((i * 37 + 11) % 256 for i in range(300)),
            "oversized.hp": entries + b"\0" * 70000,
        }
        for name, data in damaged.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)

        words_of_the_language()
        page = Page(downloads)
        page.driver.get("file://" + os.path.join(SITE, "index.html"))
        WebDriverWait(page.driver, WAIT).until(lambda d: page.status() == "Ready.")
        expect("version shown", page.text("version"), cli("--version")[1].decode().split()[-1])

        for name in ["entries.txt", *cases]:
            check_text(page, work, name)
        check_table(page, work, "entries.hp", [("find-name", "DUP"), ("find-name", "NOPE"),
                                                ("find-value", "#3188"), ("find-value", "#FFFFF")], "entries.txt")
        check_table(page, work, "names.hp", [("find-name", "À"), ("find-value", "#3")], "names.txt")
        check_table(page, work, "largest.hp", [("find-name", "N000000000")], "largest.txt")
        for name in damaged:
            check_table(page, work, name, [("find-name", "DUP")])
        # Each given to the other's input: refused as korvane-cli refuses it,
        # and the text checked as a text.
        check_text(page, work, "entries.hp")
        for name in ("warnings.txt", "entries.txt", "over-64-mib.txt"):
            check_table(page, work, name, [])
        check_names_shown(page, work)
        check_drop(page, work)
        check_drop_several(page, work)
        check_changed_files(page, work)
        check_chosen_again(page, work)
        check_control_bytes_in_names(page, work)
        check_labels_follow_the_file(page, work)
        check_long_lines_wrap(page, work)
        check_keyboard_and_layout(page)
        expect("requests outside the page's folder", network_requests(page), [])

        # A browser that may not compile the module: the page says so, and a
        # file chosen then gets that answer instead of a wait without end.
        blocked = os.path.join(work, "no-webassembly")
        shutil.copytree(SITE, blocked)
        with open(os.path.join(blocked, "index.html"), "r+") as f:
            html = f.read().replace(" 'wasm-unsafe-eval'", "")
            f.seek(0)
            f.truncate()
            f.write(html)
        page.driver.get("file://" + os.path.join(blocked, "index.html"))
        cannot = "This browser cannot run the table code: "
        WebDriverWait(page.driver, WAIT).until(lambda d: page.status().startswith(cannot))
        page.find("text-file").send_keys(os.path.join(work, "entries.txt"))
        WebDriverWait(page.driver, WAIT).until(lambda d: page.text("messages").startswith(cannot))

        # The same folder from a static host.
        host = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(QuietHandler, directory=SITE))
        threading.Thread(target=host.serve_forever, daemon=True).start()
        try:
            page.driver.get("http://127.0.0.1:%d/index.html" % host.server_address[1])
            WebDriverWait(page.driver, WAIT).until(lambda d: page.status() == "Ready.")
            check_text(page, work, "warnings.txt")
        finally:
            host.shutdown()
            host.server_close()
        page.close()
        page = None
        check_languages(work, downloads)
    finally:
        if page:
            page.close()
        shutil.rmtree(work, ignore_errors=True)
    print("page_test: %d differences" % len(failures) if failures else "page_test: the page answers as korvane-cli")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
