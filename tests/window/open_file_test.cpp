// A file named on the command line or dropped on the window must do what
// the button for its kind does: the same memo, liste, FileName, dialog name
// and error box as a twin window that ran the button.
#include "FKorvane.h"
#include "modal_driver.h"
#include "window_files.h"
#include "rplkorvane.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using window_testing::Choose;
using window_testing::ReadBytes;
using window_testing::ToList;
using window_testing::WriteBytes;
using window_testing::Drive;
using window_testing::Shown;

namespace {

// What a command can leave behind in a window.
struct State {
    QStringList memo;
    QStringList liste;
    QString fileName;
    QString offered;  // the open dialog's name for next time
    bool operator==(const State&) const = default;
};

// QCOMPARE finds this by argument-dependent lookup and frees the returned string itself. The four
// values go into one arg call, which replaces all places in a single pass, so a "%2" inside the
// memo text is not taken for a place.
char* toString(const State& state)
{
    return QTest::toString(QString("memo %1 | liste %2 | FileName %3 | offered %4")
                               .arg(state.memo.join("/"), state.liste.join("/"), state.fileName, state.offered));
}

// Copies everything out, so a State taken before an action stays as it was while the form changes.
// ToList maps each byte to one Latin-1 character, so lines with different bytes never compare
// equal.
State StateOf(const TForm1& form)
{
    return {ToList(form.Memo1->Lines()), ToList(form.RPLKorvane1->liste()),
            QString::fromStdString(form.RPLKorvane1->FileName()),
            QString::fromStdString(form.OpenDialog1->FileName())};
}

// Runs what is queued: the open after a drop or a command line.
void Settle()
{
    // The open is queued and has not run when the drop or OpenCommandLine returns. A state read
    // before this call would still be the old one.
    QCoreApplication::processEvents();
}

// The value 9 appears in none of the files the tests open, so a window that kept its earlier text
// cannot pass for one that loaded something.
const QStringList kEarlier = {"=Z\tEQU #00009 *"};

// The bytes of a two-entry table as the component writes it.
QByteArray TableBytes()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("t.hp");
    korvane::TRPLKorvane writer(nullptr);
    platform::TStringList lines;
    // B goes in before A, yet the tests that load this table expect A first.
    lines.Append("=B EQU #2");
    lines.Append("=A EQU #1");
    writer.setListe(lines);
    writer.setFileName(path.toStdString());
    // The file is written by this call, so the lines and the file name have to be set before it.
    // The bytes are read before the temporary folder goes away at the end of the function.
    writer.setConvert(true);
    return ReadBytes(path);
}

}  // namespace

// Qt Test calls init and cleanup around each data row, so every row has its own folder and finds
// no file from an earlier one. The _data functions run before init, when there is no folder yet:
// they cannot use Path, and TableBytes makes a folder of its own.
class OpenFileTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString table;  // a table the component wrote

    QString Path(const QString& name) const { return folder->filePath(name); }

    std::unique_ptr<TForm1> NewForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        // QVERIFY leaves the enclosing function with a plain return, which would not compile in
        // one that returns a pointer. Inside the lambda a failure is recorded, but NewForm goes on
        // and still returns the form.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(form.get())); }();
        // Something to keep or lose: an earlier text, in the memo and in liste.
        WriteBytes(Path("earlier.txt"), kEarlier.first().toLatin1() + "\r\n");
        form->OpenTextFile(Path("earlier.txt").toStdString());
        return form;
    }

    // Drags the file over the window at a point of its client area and drops it there.
    static bool DropOn(TForm1& form, QPoint at, const QString& path, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        // The events keep only a pointer to this object, so it has to outlive all of them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The events go to the native window, not to a widget, so Qt itself finds the widget under
        // the point, as in a real drag.
        QWindow* window = form.windowHandle();
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        // A refused enter is followed by a leave, and neither move nor drop is sent.
        if (!enter.isAccepted()) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
            return false;
        }
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        // Being accepted is not enough: a source that is told its file was moved may delete it, so
        // the action reported back must be a copy.
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        table = Path("written.hp");
        WriteBytes(table, TableBytes());
    }

    void cleanup()
    {
        // By bytes: Qt cannot name "bad\xff.txt" to remove it, and the
        // folder would stay behind.
        std::error_code ignored;
        // Has to come before the reset, while folder still knows its path. With an error code the
        // call reports a failed removal there instead of throwing filesystem_error.
        std::filesystem::remove_all(QFile::encodeName(folder->path()).toStdString(), ignored);
        folder.reset();
    }

    void windowShowsTheProgramsIcon()
    {
        const std::unique_ptr<TForm1> form = NewForm();
        // From the images in the program's resources, one per size.
        const QIcon icon = form->windowIcon();
        // Sorted by width because the order of availableSizes is not something to rely on.
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, QList<QSize>({{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
        const QImage image = icon.pixmap(QSize(32, 32)).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        // An image of the right size could still be blank; a pixel at its middle must not be fully
        // transparent.
        QVERIFY(image.pixelColor(16, 16).alpha() > 0);
    }

    // Four routes times ten files give 40 rows. The content picks the button, not the name:
    // "entries" without extension is a table, while "text.hp" is text.
    void aFileOpensAsTheButtonForItsKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // empty: the file is not there
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("route");
        const QByteArray tableBytes = TableBytes();
        // Bytes 0 to 6 are "HPHP48-" and byte 7 is the letter, so the changed copy starts with
        // "HPHP48-R" and still counts as a table. The check also makes sure that index 7 exists.
        QVERIFY(tableBytes.startsWith("HPHP48-S"));
        QByteArray otherLetter = tableBytes;
        otherLetter[7] = 'R';
        const struct {
            const char* what;
            const char* name;
            QByteArray bytes;
            const char* button;
        } files[] = {
            {"table", "entries.hp", tableBytes, "Load HP48 File"},
            {"table without the usual extension", "entries", tableBytes, "Load HP48 File"},
            {"table from another ROM letter", "other.hp", otherLetter, "Load HP48 File"},
            {"header of a table, then nothing", "cut.hp", "HPHP48-S", "Load HP48 File"},
            {"header, then text", "fake.hp", "HPHP48-S=A EQU #1\r\n", "Load HP48 File"},
            {"text named like a table", "text.hp", "* comment\r\n=A EQU #1\r\n", "Open Text File"},
            {"text", "entries.txt", "=A EQU #1\r\n=B EQU #2\r\n", "Open Text File"},
            {"shorter than the header", "short", "HPHP48", "Open Text File"},
            {"empty", "empty.hp", "", "Open Text File"},
            {"missing", "missing.hp", QByteArray(), "Open Text File"},
        };
        for (const char* route : {"command line", "drop on the memo", "drop on a button", "drop on the surface"})
            for (const auto& file : files)
                QTest::addRow("%s, %s", route, file.what) << file.name << file.bytes << file.button << route;
    }

    void aFileOpensAsTheButtonForItsKind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, button);
        QFETCH(QString, route);
        const QString path = Path(name);
        // Null and empty differ here: the "missing" row has a null array and gets no file, the
        // "empty" row has "" and gets a file of zero bytes.
        if (!bytes.isNull())
            WriteBytes(path, bytes);

        const std::unique_ptr<TForm1> twin = NewForm();
        platform::TButton* pressed = button == "Load HP48 File" ? twin->Button4 : twin->Button3;
        const Shown byButton = Drive([&] { QTest::mouseClick(pressed, Qt::LeftButton); }, {Choose(path)});
        const State afterButton = StateOf(*twin);

        const std::unique_ptr<TForm1> form = NewForm();
        // No answers are prepared, so a file dialog on this path would be recorded as unexpected
        // and make the result differ from the button's.
        const Shown shown = Drive([&] {
            if (route == "command line") {
                form->OpenCommandLine({"Korvane", QFile::encodeName(path).toStdString()});
            } else {
                // These points depend on the form's layout. If its controls move, the points must
                // move too, or a row may drop on something other than its name says.
                const QPoint at = route == "drop on the memo" ? QPoint(257, 160)
                                  : route == "drop on a button" ? QPoint(50, 20)
                                                                : QPoint(112, 20);
                // A failure here leaves only the lambda; the comparisons below still run.
                QVERIFY(DropOn(*form, at, path));
            }
            Settle();
        }, {});

        QCOMPARE(shown, byButton);
        QCOMPARE(StateOf(*form), afterButton);
        // The twin shows the loaded table, so the comparison is not of two idle windows.
        if (name == "entries.hp")
            QCOMPARE(StateOf(*form).memo, QStringList({"=A\tEQU #00001 *", "=B\tEQU #00002 *"}));
        // The window stays usable.
        QCOMPARE(Drive([&] { QTest::mouseClick(form->Button2, Qt::LeftButton); }, {Choose(Path("after.txt"))}),
                 Shown());
    }

    void onlyFilesOfferedForCopyingAreTaken_data()
    {
        QTest::addColumn<Qt::DropActions>("actions");
        QTest::addColumn<bool>("taken");
        QTest::newRow("copy") << Qt::DropActions(Qt::CopyAction) << true;
        QTest::newRow("copy or move") << (Qt::CopyAction | Qt::MoveAction) << true;
        QTest::newRow("move only: the source would delete the file") << Qt::DropActions(Qt::MoveAction) << false;
    }

    void onlyFilesOfferedForCopyingAreTaken()
    {
        QFETCH(Qt::DropActions, actions);
        QFETCH(bool, taken);
        const std::unique_ptr<TForm1> form = NewForm();
        const State before = StateOf(*form);
        const bool dropped = DropOn(*form, QPoint(112, 20), table, actions);
        Settle();
        QCOMPARE(dropped, taken);
        // Works both ways: a refused drop must leave the state exactly as it was, and a taken one
        // must change it.
        QCOMPARE(StateOf(*form) == before, !taken);
    }

    void aRelativePathOnTheCommandLineBecomesTheFullPath()
    {
        const std::unique_ptr<TForm1> form = NewForm();
        const QString earlier = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder->path()));
        const Shown shown = Drive([&] {
            form->OpenCommandLine({"Korvane", "written.hp"});
            Settle();
        }, {});
        // The working directory belongs to the whole process. It is put back before the first
        // QCOMPARE, because a failing one returns at once.
        QDir::setCurrent(earlier);
        QCOMPARE(shown, Shown());
        QCOMPARE(StateOf(*form).fileName, table);
        QCOMPARE(StateOf(*form).offered, table);
        QCOMPARE(StateOf(*form).memo, QStringList({"=A\tEQU #00001 *", "=B\tEQU #00002 *"}));
    }

    // The file argument is bytes, taken as given: a name that is no UTF-8,
    // a name that looks like an option, and "--" before either.
    void theFileArgumentIsTakenAsItStands_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("file");  // empty: nothing opens
        QTest::newRow("not UTF-8") << QByteArrayList{"bad\xff.txt"} << QByteArray("bad\xff.txt");
        QTest::newRow("like an option") << QByteArrayList{"-reverse"} << QByteArray("-reverse");
        QTest::newRow("after --") << QByteArrayList{"--", "-reverse"} << QByteArray("-reverse");
        QTest::newRow("-- alone") << QByteArrayList{"--"} << QByteArray();
        // Only the first "--" is skipped; the second is a file name like any other.
        QTest::newRow("-- after --") << QByteArrayList{"--", "--"} << QByteArray("--");
    }

    void theFileArgumentIsTakenAsItStands()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, file);
        const std::string folderBytes = QFile::encodeName(folder->path()).toStdString();
        // All three files exist in every row, so "-- alone" shows that the file called "--" is
        // left alone, not that it could not be found.
        for (const char* name : {"bad\xff.txt", "-reverse", "--"}) {
            std::ofstream out(folderBytes + "/" + name, std::ios::binary);
            out << "=N\tEQU #1 *\r\n";
        }
        const std::unique_ptr<TForm1> form = NewForm();
        const State before = StateOf(*form);
        std::vector<std::string> commandLine = {"Korvane"};
        for (const QByteArray& argument : arguments)
            commandLine.push_back(argument.toStdString());
        const QString earlier = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder->path()));
        const Shown shown = Drive([&] {
            form->OpenCommandLine(commandLine);
            Settle();
        }, {});
        QDir::setCurrent(earlier);
        QCOMPARE(shown, Shown());
        if (file.isEmpty()) {
            QCOMPARE(StateOf(*form), before);
            return;
        }
        QCOMPARE(StateOf(*form).memo, QStringList({"=N\tEQU #1 *"}));
        // The three files have the same content, so only the name tells which one opened. It is
        // compared as bytes because a QString could not hold the byte FF from a UTF-8 reading.
        QCOMPARE(form->OpenDialog1->FileName(), folderBytes + "/" + file.toStdString());
    }

    void aCommandLineWithoutAFileChangesNothing()
    {
        const std::unique_ptr<TForm1> form = NewForm();
        const State before = StateOf(*form);
        QCOMPARE(Drive([&] {
            form->OpenCommandLine({"Korvane"});
            // Gives an open that was queued by mistake the chance to show itself before the states
            // are compared.
            Settle();
        }, {}), Shown());
        QCOMPARE(StateOf(*form), before);
    }
};

int RunOpenFileTests(int argc, char** argv)
{
    OpenFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "open_file_test.moc"
