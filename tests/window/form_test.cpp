// Drives the real main window on the offscreen platform: buttons are
// clicked, file dialogs answered as a user would, error boxes read.
#include "FKorvane.h"
#include "Graphics.h"
#include "modal_driver.h"
#include "window_files.h"
#include "composer.h"
#include "rplkorvane.h"
#include "structuredump.h"
#include "tablefile.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using window_testing::Cancel;
using window_testing::Choose;
using window_testing::ReadBytes;
using window_testing::ToList;
using window_testing::WriteBytes;
using window_testing::Drive;
using window_testing::Shown;

namespace {

// A table file as the component writes it.
void WriteTable(const QString& path, const QStringList& lines)
{
    // setConvert(true) is the call that writes, so the list and the file name must be set before
    // it. An empty list is allowed and gives the table without entries.
    korvane::TRPLKorvane writer(nullptr);
    platform::TStringList list;
    for (const QString& line : lines)
        list.Append(line.toStdString());
    writer.setListe(list);
    writer.setFileName(path.toStdString());
    writer.setConvert(true);
}

// Every line's bytes, each followed by CR LF.
QByteArray ToBytes(const platform::TStrings& lines)
{
    // The last line gets its CR LF too, so the result equals a file's bytes only when that file
    // ends with a break, as the texts compared with it here do.
    QByteArray bytes;
    for (int i = 0; i < lines.Count(); ++i)
        bytes += QByteArray::fromStdString(lines.Get(i)) + "\r\n";
    return bytes;
}

// What a table gives back for "=A EQU #1": a tab before EQU, the value on five digits and a
// closing star. A list in this form has been through a table; one that still reads "=A EQU #1"
// came from a text.
const QString kLineA = "=A\tEQU #00001 *";
const QString kLineB = "=B\tEQU #00002 *";

// Where a table file's structure listing starts (the empty table's header line).
const QString kEmptyTableHeader = "EEB20C4200200000";

}  // namespace

// Each private slot is a test, run once for each row of its _data slot, between an init that makes
// a new window and folder and a cleanup that drops them. A test acts through Click, DoubleClick or
// Run, which hand Drive the action and the answers for the file dialogs. The Shown that comes back
// holds the message boxes met, so comparing it with Shown() asserts that none appeared.
class FormTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QTemporaryDir> folder;
    // Kept for the whole run, unlike form and folder, so that cleanup can look after every test
    // for something written there.
    QTemporaryDir configHome;

    // Only joins the name to the folder: nothing is created, which lets a test name a missing file
    // or, with "none/t.hp", a missing folder.
    QString Path(const QString& name) const { return folder->filePath(name); }
    // The memo and the component's list are separate states. Opening a text or loading a table
    // sets both, typing and the double-click listing change the memo alone, Save Text File writes
    // the memo and Save HP48 File the list. Tests therefore check the two apart.
    QStringList Memo() const { return ToList(form->Memo1->Lines()); }
    QStringList Liste() const { return ToList(form->RPLKorvane1->liste()); }
    QString FileName() const { return QString::fromStdString(form->RPLKorvane1->FileName()); }
    // The memo's characters as it holds them, each line followed by LF
    // (toPlainText would turn a no-break space into a space).
    QString MemoShown() const
    {
        QString shown;
        // A text that ends with a break leaves an empty last block, which is no line of its own:
        // "=A" and a break give the blocks "=A" and "", shown as one line. An empty block anywhere
        // else counts.
        for (QTextBlock block = form->Memo1->document()->begin(); block.isValid(); block = block.next())
            if (block.next().isValid() || !block.text().isEmpty())
                shown += block.text() + '\n';
        return shown;
    }

    Shown Click(platform::TButton* button, QList<window_testing::Answer> answers)
    {
        return Drive([button] { QTest::mouseClick(button, Qt::LeftButton); }, std::move(answers));
    }

    Shown DoubleClick(QPoint at, QList<window_testing::Answer> answers, Qt::MouseButton button = Qt::LeftButton)
    {
        // Through the window, so that the event reaches whatever lies under the pointer.
        QWindow* window = form->windowHandle();
        return Drive([=] { QTest::mouseDClick(window, button, {}, at); }, std::move(answers));
    }

    // Opens a text file of definition lines the way a user does.
    void OpenText(const QByteArray& text)
    {
        // The file stays in the folder as open.txt, which later checks of listings and offered
        // names count on. QCOMPARE returns from the function it stands in, so a failure here is
        // recorded while the calling test goes on.
        WriteBytes(Path("open.txt"), text);
        QCOMPARE(Click(form->Button3, {Choose(Path("open.txt"))}), Shown());
    }

    // Each named command, run with one dialog answer.
    Shown Run(const QString& command, window_testing::Answer answer)
    {
        if (command == "Save HP48 File")
            return Click(form->Button1, {answer});
        if (command == "Save Text File")
            return Click(form->Button2, {answer});
        if (command == "Open Text File")
            return Click(form->Button3, {answer});
        if (command == "Load HP48 File")
            return Click(form->Button4, {answer});
        // This point lies on the bare surface between Button1 and Button4, where a double-click
        // opens a dialog; on a control it would not ask for a listing.
        if (command == "double-click")
            return DoubleClick(QPoint(112, 20), {answer});
        // qFatal ends the program, so no value need follow, and a command misspelt in a data row
        // stops the run instead of passing unnoticed.
        qFatal("unknown command");
    }

private slots:
    void initTestCase()
    {
        // Before any dialog: Qt's own state would go here, never to the
        // user's home.
        QVERIFY(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    }

    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        form = std::make_unique<TForm1>();
        form->show();
        // The mouse events need a window that is really up: DoubleClick sends its own through
        // windowHandle(), which is there once the window has been shown.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanup()
    {
        // The window goes before the folder that holds its files. QtTest calls cleanup after a
        // failed test too, so one failure leaves nothing to the next test.
        form.reset();
        folder.reset();
        // The program keeps no settings: its dialogs write none of Qt's.
        QCOMPARE(QDir(configHome.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void windowIsAFixedDialogFrameCentredOnScreen()
    {
        QCOMPARE(form->windowTitle(), QString("Form1"));
        QCOMPARE(form->size(), QSize(514, 291));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QPoint offset = form->frameGeometry().center() - form->screen()->geometry().center();
        // Centres are whole pixels, so an odd size against an even one can be off by one. The sum
        // of both distances may be 1: an offset of (1, 0) passes, (1, 1) does not.
        QVERIFY2(offset.manhattanLength() <= 1, qPrintable(QString("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
    }

    // The form keeps the names it was designed with, but asks Qt only for
    // installed faces: a missing one would cost a fontconfig search.
    void designFontsAreDrawnWithInstalledFaces()
    {
        const QStringList installed = QFontDatabase::families();
        QCOMPARE(form->FontName(), QString("MS Sans Serif"));
        QCOMPARE(form->Memo1->FontName(), QString("Courier New"));
        for (const QWidget* widget : {static_cast<const QWidget*>(form.get()), static_cast<const QWidget*>(form->Memo1)}) {
            QCOMPARE(widget->font().pixelSize(), 11);
            QVERIFY2(installed.contains(widget->font().family(), Qt::CaseInsensitive),
                     qPrintable(widget->font().family() + " is not installed"));
        }
        QVERIFY(QFontInfo(form->Memo1->font()).fixedPitch());
        // The library's font is the application's, so dialogs and the
        // memo's document need no other face.
        QCOMPARE(QApplication::font().family(), form->font().family());
        QCOMPARE(platform::InstalledFamily("No Such Face"), QString("No Such Face"));
        // A face that is installed under another case comes back in the spelling asked for, as the
        // unknown name above comes back unchanged. With no face installed there is no first one to
        // ask for, hence the test.
        if (!installed.isEmpty())
            QCOMPARE(platform::InstalledFamily(installed.first().toUpper()), installed.first().toUpper());
    }

    void tabMovesTheFocusThroughTheControlsAndIsNotTyped()
    {
        form->activateWindow();
        // Without an active window QApplication::focusWidget() can be null, and the loop below
        // uses it without a check.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->Button1->setFocus();
        QStringList order;
        // Five presses for five controls: the last one must bring the focus back to Button1, where
        // it started, so the whole ring is checked.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, QStringList({"Button2", "Button3", "Memo1", "Button4", "Button1"}));
        // The fourth press was sent while Memo1 had the focus; an empty memo shows that it moved
        // on instead of entering a tab.
        QCOMPARE(form->Memo1->toPlainText(), QString());
    }

    void openTextKeepsTheDefinitionLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("kept");
        const QByteArray longLine = "=" + QByteArray(5000, 'x');
        // A line is kept when its very first byte is "=". The indented definition is dropped along
        // with the comment and the empty line.
        QTest::newRow("comment, empty, definition, indented")
            << QByteArray("* comment\r\n\r\n=A EQU #1\r\n  =A EQU #1\r\n") << QStringList{"=A EQU #1"};
        QTest::newRow("lone CR and lone LF end lines") << QByteArray("=A\r=B\n\n=C\r\n") << QStringList{"=A", "=B", "=C"};
        QTest::newRow("no final break") << QByteArray("* x\n=A EQU #1") << QStringList{"=A EQU #1"};
        // The length is given because a QByteArray built from the literal alone would stop at the
        // first NUL. The 12 counts the 11 bytes written out and the literal's own closing NUL;
        // "=C" lies past the end of the text and is lost.
        QTest::newRow("text ends at NUL") << QByteArray("=A\r\n=B\0=C\r\n", 12) << QStringList{"=A", "=B"};
        // The line has 5001 bytes, the "=" and 5000 letters. The 905 past the 4096th are dropped,
        // not turned into a second line, and the next line is read whole.
        QTest::newRow("long line cut to 4096") << longLine + "\r\n=B\r\n"
                                                << QStringList{QString::fromLatin1(longLine.left(4096)), "=B"};
        QTest::newRow("nothing kept") << QByteArray("* only\r\n a comment\r\n") << QStringList{};
    }

    void openTextKeepsTheDefinitionLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, kept);
        // Text put there beforehand shows that opening replaces the memo's content rather than
        // adding to it, even when no line is kept.
        form->Memo1->setPlainText("earlier text");
        OpenText(text);
        QCOMPARE(Memo(), kept);
        QCOMPARE(Liste(), kept);
    }

    void everyByteSurvivesOpenAndSaveText()
    {
        QByteArray line = "=";
        // Takes the 253 byte values from 1 to 255 other than CR and LF, which would end the line.
        // NUL is left out because the text would end there.
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                line += char(b);
        OpenText(line + "\r\n");
        QCOMPARE(Click(form->Button2, {Choose(Path("saved.txt"))}), Shown());
        QCOMPARE(ReadBytes(Path("saved.txt")), line + "\r\n");
        // The list is checked as well as the file: a table's names are taken from it, so it must
        // hold the bytes read, not the characters shown.
        QCOMPARE(form->RPLKorvane1->liste().Get(0), line.toStdString());
    }

    void saveHp48BeforeAnyOpenWritesTheEmptyTable()
    {
        // Set directly, not through Open Text File, so the component's list is still empty when
        // the table is written.
        form->Memo1->setPlainText("=A EQU #1");  // not consulted
        QCOMPARE(Click(form->Button1, {Choose(Path("empty.hp"))}), Shown());
        const QByteArray bytes = ReadBytes(Path("empty.hp"));
        // 305 bytes in all: the eight of "HPHP48-S", checked next, and 297 for a table without
        // entries.
        QCOMPARE(bytes.size(), 8 + 297);
        QVERIFY(bytes.startsWith("HPHP48-S"));
        const auto listing = korvane::ReadStructure(Path("empty.hp").toStdString());
        QCOMPARE(QString::fromStdString(listing.Get(0)), kEmptyTableHeader);
        QCOMPARE(FileName(), Path("empty.hp"));
    }

    void aTypedLineReachesTheTextFileButNotTheTable()
    {
        OpenText("=A EQU #1\r\n");
        // The opened text ended with a break, so the end of the memo is an empty line and the
        // typing starts a new one. Nothing ends that line, which is why the saved file has no CR
        // LF after "=B EQU #2".
        form->Memo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(form->Memo1, "=B EQU #2");
        QCOMPARE(Click(form->Button2, {Choose(Path("typed.txt"))}), Shown());
        QCOMPARE(ReadBytes(Path("typed.txt")), QByteArray("=A EQU #1\r\n=B EQU #2"));

        QCOMPARE(Click(form->Button1, {Choose(Path("typed.hp"))}), Shown());
        // Read back by a separate component, so the lines come from the file and not from the
        // window's state. Only the opened line is there: the typed one never entered the list.
        korvane::TRPLKorvane reader(nullptr);
        reader.setFileName(Path("typed.hp").toStdString());
        reader.setLoad(true);
        QCOMPARE(ToList(reader.liste()), QStringList{kLineA});
    }

    void loadThenSaveTextGivesValueOrderedLines()
    {
        // Written with B first, so that the order seen after loading can come only from the
        // values: #1 before #2.
        WriteTable(Path("ba.hp"), {"=B EQU #2", "=A EQU #1"});
        QCOMPARE(Click(form->Button4, {Choose(Path("ba.hp"))}), Shown());
        QCOMPARE(Memo(), QStringList({kLineA, kLineB}));
        QCOMPARE(Liste(), QStringList({kLineA, kLineB}));
        QCOMPARE(FileName(), Path("ba.hp"));

        QCOMPARE(Click(form->Button2, {Choose(Path("ba.txt"))}), Shown());
        QCOMPARE(ReadBytes(Path("ba.txt")), (kLineA + "\r\n" + kLineB + "\r\n").toLatin1());
    }

    void saveTextOverwritesWithoutAsking()
    {
        // Longer than the new content on purpose: a save that did not cut the old file would leave
        // its tail behind "=A".
        WriteBytes(Path("old.txt"), "old content, longer than the new\r\n");
        OpenText("=A\r\n");
        QCOMPARE(Click(form->Button2, {Choose(Path("old.txt"))}), Shown());
        QCOMPARE(ReadBytes(Path("old.txt")), QByteArray("=A\r\n"));
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* command : {"Save HP48 File", "Save Text File", "Open Text File", "Load HP48 File", "double-click"})
            QTest::newRow(command) << command;
    }

    void cancelChangesNothing()
    {
        QFETCH(QString, command);
        OpenText("=A EQU #1\r\n");
        // Saving first gives the component a file name, so that a cancelled command has one to
        // disturb.
        QCOMPARE(Click(form->Button1, {Choose(Path("a.hp"))}), Shown());
        // From here the memo differs from the list, so a command that refilled one from the other
        // would be noticed.
        form->Memo1->appendPlainText("typed");
        const QString memo = form->Memo1->toPlainText();
        const QString fileName = FileName();
        const std::string moyenne = form->RPLKorvane1->moyenne();
        // Hidden entries are listed too, so that a temporary file left by a cancelled save would
        // show in the comparison below.
        const QStringList files = QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden);

        QCOMPARE(Run(command, Cancel()), Shown());

        QCOMPARE(form->Memo1->toPlainText(), memo);
        QCOMPARE(Liste(), QStringList{"=A EQU #1"});
        QCOMPARE(FileName(), fileName);
        QCOMPARE(form->RPLKorvane1->moyenne(), moyenne);
        QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden), files);
    }

    void failuresShowTheMessageAndLeaveTheStateAlone_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");  // %1: the file's path
        QTest::newRow("load, missing") << "Load HP48 File" << "missing.hp" << "Fichier introuvable.";
        QTest::newRow("load, not a table") << "Load HP48 File" << "note.txt"
                                           << "Le fichier %1 n'est pas une table de définitions valide.";
        QTest::newRow("load, folder missing") << "Load HP48 File" << "none/t.hp" << "Nom de fichier incorrect.";
        QTest::newRow("open text, missing") << "Open Text File" << "missing.txt" << "Ne peut ouvrir le fichier %1.";
        // The same missing folder reads differently by command: a text save names the file it
        // could not create, while the table commands call the name incorrect.
        QTest::newRow("save text, folder missing") << "Save Text File" << "none/t.txt" << "Ne peut créer le fichier %1.";
        QTest::newRow("save HP48, folder missing") << "Save HP48 File" << "none/t.hp" << "Nom de fichier incorrect.";
        // full.out is the link to /dev/full made by the test. One cause, two texts: the table save
        // speaks of the disk, the text save of the stream.
        QTest::newRow("save HP48, disk full") << "Save HP48 File" << "full.out" << "Disque plein.";
        QTest::newRow("save text, disk full") << "Save Text File" << "full.out" << "Erreur d'écriture dans le flux.";
        QTest::newRow("dump, missing") << "double-click" << "missing.hp" << "Fichier introuvable.";
        QTest::newRow("dump, not a table") << "double-click" << "note.txt"
                                           << "Le fichier %1 n'est pas une table de définitions valide.";
    }

    void failuresShowTheMessageAndLeaveTheStateAlone()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, message);
        WriteBytes(Path("note.txt"), "* not a table\r\n");
        QVERIFY(QFile::link("/dev/full", Path("full.out")));  // every write fails as on a full disk
        OpenText("=A EQU #1\r\n");
        QCOMPARE(Click(form->Button1, {Choose(Path("a.hp"))}), Shown());
        form->Memo1->appendPlainText("typed");
        const QString memo = form->Memo1->toPlainText();
        const std::string moyenne = form->RPLKorvane1->moyenne();

        const Shown shown = Run(command, Choose(Path(file)));

        // A message without %1 passes through arg unchanged, with no more than a Qt warning in the
        // log, so one comparison serves every row.
        QCOMPARE(shown, Shown::ErrorBox("Korvane", message.arg(Path(file))));
        QCOMPARE(form->Memo1->toPlainText(), memo);
        QCOMPARE(Liste(), QStringList{"=A EQU #1"});
        QCOMPARE(form->RPLKorvane1->moyenne(), moyenne);
        // The window stays usable.
        QCOMPARE(Click(form->Button2, {Choose(Path("after.txt"))}), Shown());
        // toPlainText separates lines by LF and the file by CR LF, hence the replacement. The text
        // taken before the failure must be what a later save writes.
        QCOMPARE(ReadBytes(Path("after.txt")), memo.toLatin1().replace("\n", "\r\n"));
    }

    // The window's one thread must never wait on a pipe that nobody writes
    // or reads, nor read a device: each is refused with a box, unopened.
    void pipesAndDevicesAreRefusedWithoutWaiting_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString reading = "Ne peut ouvrir %1 : ce n'est pas un fichier ordinaire.";
        const QString writing = "Ne peut écrire dans %1 : ce n'est pas un fichier ordinaire.";
        for (const char* command : {"Open Text File", "Load HP48 File", "double-click", "command line"}) {
            QTest::addRow("%s, pipe", command) << command << "fifo" << reading;
            QTest::addRow("%s, device", command) << command << "zero" << reading;
        }
        // The saves have a row for the pipe only. A device is not turned away in the same manner:
        // in the failures test a save through the link to /dev/full gets as far as a failing
        // write.
        QTest::newRow("Save HP48 File, pipe") << "Save HP48 File" << "fifo" << writing;
        QTest::newRow("Save Text File, pipe") << "Save Text File" << "fifo" << writing;
    }

    void pipesAndDevicesAreRefusedWithoutWaiting()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QByteArray fifo = QFile::encodeName(Path("fifo"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(QFile::link("/dev/zero", Path("zero")));
        // Should a command wait on the pipe, this unblocks it, so the test
        // fails rather than hangs.
        const window_testing::PipeRelease release(fifo.toStdString());
        OpenText("=A EQU #1\r\n");
        const QString memo = form->Memo1->toPlainText();

        // The command line opens its file without a dialog, so Drive gets no answers. Events are
        // processed inside the action, so that a box raised from the event loop still comes up
        // while Drive is watching.
        const Shown shown = command == "command line" ? Drive([&] {
            form->OpenCommandLine({"Korvane", Path(file).toStdString()});
            QCoreApplication::processEvents();
        }, {})
                                                      : Run(command, Choose(Path(file)));

        QCOMPARE(shown, Shown::ErrorBox("Korvane", message.arg(Path(file))));
        QCOMPARE(form->Memo1->toPlainText(), memo);
        QCOMPARE(Liste(), QStringList{"=A EQU #1"});
        QCOMPARE(Click(form->Button2, {Choose(Path("after.txt"))}), Shown());
    }

    // One save dialog serves both saves and offers the last name: a table
    // saved where a definitions text is, or a text where a table is, would
    // lose the user's file. Both are refused and the file is kept.
    void noSaveReplacesTheOtherKindOfFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<QString>("message");  // empty: replaced
        const std::vector<std::string> old{"=OLD EQU #9"};
        const QByteArray table = QByteArray::fromStdString(korvane::ComposeTable(old).bytes);
        const QString overText = "Le fichier %1 est un texte de définitions : aucune table n'est écrite par-dessus.";
        const QString overTable = "Le fichier %1 est une table : aucun texte n'est écrit par-dessus.";
        // The comment on the first line does not hide the kind: a definition further down is
        // enough for the file to count as definitions.
        QTest::newRow("Save HP48 File over a text") << "Save HP48 File" << QByteArray("* src\r\n=OLD EQU #9\r\n") << overText;
        QTest::newRow("Save Text File over a table") << "Save Text File" << table << overTable;
        QTest::newRow("Save HP48 File over a table") << "Save HP48 File" << table << QString();
        QTest::newRow("Save Text File over a text") << "Save Text File" << QByteArray("=OLD EQU #9\r\n") << QString();
        // Notes without a definition are neither kind, so they are replaced without a word; the
        // refusal covers definitions and tables, not every foreign file.
        QTest::newRow("Save HP48 File over notes") << "Save HP48 File" << QByteArray("notes\n") << QString();
    }

    void noSaveReplacesTheOtherKindOfFile()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, earlier);
        QFETCH(QString, message);
        OpenText("=A EQU #1\r\n");
        WriteBytes(Path("old"), earlier);
        const Shown shown = Run(command, Choose(Path("old")));
        if (message.isEmpty()) {
            QCOMPARE(shown, Shown());
            // The earlier content defines OLD or is plain notes and the new one defines A, so any
            // difference means the save went through.
            QVERIFY(ReadBytes(Path("old")) != earlier);
        } else {
            QCOMPARE(shown, Shown::ErrorBox("Korvane", message.arg(Path("old"))));
            QCOMPARE(ReadBytes(Path("old")), earlier);
        }
    }

    // Save HP48 File writes the table as it is, then tells what convert warns
    // of, in its words, each line numbered as it stands in the file.
    void saveHp48FileTellsConvertsWarnings()
    {
        WriteBytes(Path("w.txt"), "* header\r\n=ROT\tEQU #0341Z *\r\n\r\n=OVER\tequ #032C2 *\r\n=ROT\tEQU #1 *\r\n");
        QCOMPARE(Click(form->Button3, {Choose(Path("w.txt"))}), Shown());
        const QString file = Path("w.txt");
        // One warning of each sort: a digit that is not hexadecimal is skipped and the rest read,
        // a lower-case "equ" gives the value 0, and a repeated name is reported with the file line
        // of its first definition.
        const QString expected = file + ":2: Avertissement : la valeur « 0341Z » n'est pas toute en chiffres "
                                        "hexadécimaux : elle est lue #00341\n"
                               + file + ":4: Avertissement : pas de « EQU # » : la valeur lue est 0\n"
                               + file + ":5: Avertissement : le nom ROT est déjà défini ligne 2";
        QCOMPARE(Click(form->Button1, {Choose(Path("w.hp"))}), Shown::WarningBox("Korvane", expected));
        // The reference is composed from all three lines, the doubtful ones included: warning of a
        // line does not change what is written for it.
        const std::vector<std::string> kept{"=ROT\tEQU #0341Z *", "=OVER\tequ #032C2 *", "=ROT\tEQU #1 *"};
        QCOMPARE(ReadBytes(Path("w.hp")), QByteArray::fromStdString(korvane::ComposeTable(kept).bytes));

        // The first twenty, then how many more.
        QByteArray many;
        // G is no hexadecimal digit, so each of the 25 lines brings one warning. The file has no
        // comment, so the nth warning is for line n.
        for (int i = 0; i < 25; ++i)
            many += "=N" + QByteArray::number(i) + "\tEQU #G *\r\n";
        WriteBytes(Path("many.txt"), many);
        QCOMPARE(Click(form->Button3, {Choose(Path("many.txt"))}), Shown());
        const Shown shown = Click(form->Button1, {Choose(Path("many.hp"))});
        QCOMPARE(shown.modals.size(), 1);
        QCOMPARE(shown.modals[0].kind, QString("warning box"));
        const QStringList lines = shown.modals[0].text.split('\n');
        QCOMPARE(lines.size(), 21);
        QVERIFY(lines[19].startsWith(Path("many.txt") + ":20: "));
        QCOMPARE(lines[20], QString("… et 5 autres avertissements."));

        // A name that reads as markup is shown as it stands.
        WriteBytes(Path("tags.txt"), "=<B>X\tEQU #1 *\r\n=<B>X\tEQU #2 *\r\n");
        QCOMPARE(Click(form->Button3, {Choose(Path("tags.txt"))}), Shown());
        QCOMPARE(Click(form->Button1, {Choose(Path("tags.hp"))}),
                 Shown::WarningBox("Korvane", Path("tags.txt") + ":2: Avertissement : le nom <B>X est déjà défini ligne 1"));

        // A refusal names the file and the line in it, not in the memo.
        WriteBytes(Path("big.txt"), "* values\r\n=A EQU #1\r\n\r\n* next\r\n=B EQU #123456\r\n");
        // The refused definition is second in the list but fifth in the file, after two comments
        // and an empty line; the message must say 5. Its six digits go past #FFFFF, and a refused
        // table leaves no file behind.
        QCOMPARE(Click(form->Button3, {Choose(Path("big.txt"))}), Shown());
        QCOMPARE(Click(form->Button1, {Choose(Path("big.hp"))}),
                 Shown::ErrorBox("Korvane", Path("big.txt") + ": Ligne 5 : la valeur #123456 dépasse #FFFFF."));
        QVERIFY(!QFile::exists(Path("big.hp")));
        // A list past the largest table: its first line past it, as convert names it.
        QByteArray tooMany;
        // The numbers are padded to nine digits so that each name has the same length. 3526 such
        // lines still fit, and the 3527th, the last, is the one that must be named.
        for (int i = 0; i < 3527; ++i)
            tooMany += "=N" + QByteArray::number(i).rightJustified(9, '0') + "\tEQU #1 *\r\n";
        WriteBytes(Path("toomany.txt"), tooMany);
        QCOMPARE(Click(form->Button3, {Choose(Path("toomany.txt"))}), Shown());
        QCOMPARE(Click(form->Button1, {Choose(Path("toomany.hp"))}),
                 Shown::ErrorBox("Korvane", Path("toomany.txt") + ": Ligne 3527 : la table dépasse 131071 quartets."));
        QVERIFY(!QFile::exists(Path("toomany.hp")));

        // A load that fails keeps the lines, and the file they came from.
        QCOMPARE(Click(form->Button3, {Choose(Path("w.txt"))}), Shown());
        // The file's name holds markup as well: the error box must show "<i>" as plain characters,
        // like the warning box above.
        WriteBytes(Path("<i>junk.hp"), "not a table");
        QCOMPARE(Click(form->Button4, {Choose(Path("<i>junk.hp"))}),
                 Shown::ErrorBox("Korvane", "Le fichier " + Path("<i>junk.hp") + " n'est pas une table de définitions valide."));
        QCOMPARE(Click(form->Button1, {Choose(Path("w2.hp"))}), Shown::WarningBox("Korvane", expected));
        QCOMPARE(ReadBytes(Path("w2.hp")), ReadBytes(Path("w.hp")));
    }

    // A folder's entry takes at most 255 bytes: each save's temporary file
    // must find room beside a name that long.
    void namesOfUpTo255BytesSaveAndLoadBack_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        const auto name = [](const QString& letter, int bytes, const QString& extension) {
            QString stem;
            // Adds letters while the whole name still fits, then single bytes up to the exact
            // size. With "é", two bytes each, and ".hp" at 248: 122 letters make 244 + 3 = 247,
            // and one "x" completes it. With ".txt" the same 122 letters give 248 at once.
            while ((stem + letter + extension).toUtf8().size() <= bytes)
                stem += letter;
            while ((stem + extension).toUtf8().size() < bytes)
                stem += 'x';
            return stem + extension;
        };
        // 255 leaves no byte to spare and 248 leaves seven, so a temporary name made by
        // lengthening the target's by more than that would fail in both cases.
        for (int bytes : {248, 255}) {
            QTest::addRow("%d bytes", bytes) << name("n", bytes, ".hp") << name("n", bytes, ".txt");
            QTest::addRow("%d bytes, two to a letter", bytes) << name("é", bytes, ".hp") << name("é", bytes, ".txt");
        }
    }

    void namesOfUpTo255BytesSaveAndLoadBack()
    {
        QFETCH(QString, table);
        QFETCH(QString, text);
        QCOMPARE(table.toUtf8().size(), text.toUtf8().size());
        OpenText("=A EQU #1\r\n=B EQU #2\r\n");
        QCOMPARE(Click(form->Button1, {Choose(Path(table))}), Shown());
        QCOMPARE(Click(form->Button2, {Choose(Path(text))}), Shown());

        // A reference with the same definitions under a short name: the length of the name must
        // not alter the table's bytes.
        WriteTable(Path("short.hp"), {"=A EQU #1", "=B EQU #2"});
        QCOMPARE(ReadBytes(Path(table)), ReadBytes(Path("short.hp")));
        QCOMPARE(ReadBytes(Path(text)), QByteArray("=A EQU #1\r\n=B EQU #2\r\n"));
        // Emptied so that the lines found next can come only from the load.
        form->Memo1->clear();
        QCOMPARE(Click(form->Button4, {Choose(Path(table))}), Shown());
        QCOMPARE(Memo(), QStringList({kLineA, kLineB}));
        QStringList files = QDir(folder->path()).entryList(QDir::Files | QDir::Hidden);
        QStringList expected{"open.txt", "short.hp", table, text};
        // QDir's order and a plain string sort may differ, above all with accents, so both lists
        // are sorted the same way before they are compared.
        files.sort();
        expected.sort();
        QCOMPARE(files, expected);  // no temporary file left
    }

    void aTextBeyondTheMemoCapacityIsRefused()
    {
        OpenText("=A\r\n");
        // One byte more than the memo's capacity, the smallest excess. Both the memo and the list
        // must still hold "=A" afterwards, so the refusal has to come before either is touched.
        WriteBytes(Path("huge.txt"), QByteArray(qsizetype(platform::TMemo::kCapacity) + 1, '='));
        const Shown shown = Click(form->Button3, {Choose(Path("huge.txt"))});
        QCOMPARE(shown, Shown::ErrorBox("Korvane", "Le texte dépasse la capacité du mémo."));
        QCOMPARE(Memo(), QStringList{"=A"});
        QCOMPARE(Liste(), QStringList{"=A"});
    }

    // A line typed into an empty memo is written in Latin-1, one byte a
    // character as the calculator takes a name, unless Latin-1 lacks one of
    // its characters: then it is written as UTF-8, as such a line read from
    // a UTF-8 file is written back. Only what UTF-8 cannot write either, a
    // lone surrogate, is refused.
    void saveTextWritesTypedLinesAsLatin1OrUtf8_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QByteArray>("written");  // empty: refused
        // When the save is refused, the third column gives the line that the message names; 0
        // there means that the save succeeds.
        QTest::addColumn<int>("line");
        QTest::newRow("accented letter") << QString("=É\tEQU #1 * été") << QByteArray("=\xC9\tEQU #1 * \xE9t\xE9") << 0;
        // The literal is split because a hexadecimal escape takes every hexadecimal digit that
        // follows: unsplit, the B would be read as part of \xA0.
        QTest::newRow("no-break space kept") << QString("=A\u00A0B") << QByteArray("=A\xA0" "B") << 0;
        QTest::newRow("euro sign on line 2, as UTF-8") << QString("=A\n=B € é\n=C é")
                                                      << QByteArray("=A\r\n=B \xE2\x82\xAC \xC3\xA9\r\n=C \xE9") << 0;
        QTest::newRow("outside the BMP on line 1") << QString("=A \U0001F600") << QByteArray("=A \xF0\x9F\x98\x80") << 0;
        QTest::newRow("a lone surrogate on line 2") << QString("=A\n=B ") + QChar(0xD800) << QByteArray() << 2;
    }

    void saveTextWritesTypedLinesAsLatin1OrUtf8()
    {
        QFETCH(QString, memo);
        QFETCH(QByteArray, written);
        QFETCH(int, line);
        // Content from before the save: a refusal must leave it in place, not an emptied or
        // half-written file.
        WriteBytes(Path("out.txt"), "before");
        form->Memo1->setPlainText(memo);
        const Shown shown = Click(form->Button2, {Choose(Path("out.txt"))});
        if (line == 0) {
            QCOMPARE(shown, Shown());
            QCOMPARE(ReadBytes(Path("out.txt")), written);
        } else {
            const QString message = QString("Ligne %1 : caractère non représentable dans le fichier.").arg(line);
            QCOMPARE(shown, Shown::ErrorBox("Korvane", message));
            QCOMPARE(ReadBytes(Path("out.txt")), QByteArray("before"));
        }
    }

    // A name shows as every front end shows it: well-formed UTF-8 as UTF-8,
    // anything else byte for byte as Latin-1. Save Text File then writes
    // the very bytes that were read, whichever way each line was shown.
    void namesShowOneWayAndSaveByteForByte_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("shown");
        const QByteArray utf8 = "=\xC3\x89" "CRIRE\tEQU #1 *\r\n";
        const QByteArray latin1 = "=\xC9" "CRIRE\tEQU #2 *\r\n";
        // The two ways in, the dialog and the command line, must show and keep names alike, so the
        // basic rows are run through both.
        for (const char* how : {"Open Text File", "command line"}) {
            QTest::addRow("%s: UTF-8", how) << how << utf8 << "=ÉCRIRE\tEQU #1 *\n";
            QTest::addRow("%s: Latin-1", how) << how << latin1 << "=ÉCRIRE\tEQU #2 *\n";
            QTest::addRow("%s: both", how) << how << "=A\r\n" + utf8 + latin1 + "=B\r\n"
                                           << "=A\n=ÉCRIRE\tEQU #1 *\n=ÉCRIRE\tEQU #2 *\n=B\n";
        }
        // All four lines look the same in the memo but alternate between two encodings. Their
        // bytes therefore cannot be found again from the text shown; each line has to keep its
        // own.
        QTest::newRow("the same line both ways, in turn")
            << "Open Text File" << QByteArray("=\xC9t\xE9\r\n=\xC3\x89t\xC3\xA9\r\n=\xC9t\xE9\r\n=\xC3\x89t\xC3\xA9\r\n")
            << "=Été\n=Été\n=Été\n=Été\n";
        QTest::newRow("UTF-8 beyond Latin-1, beside Latin-1")
            << "Open Text File" << QByteArray("=\xE2\x82\xAC\tEQU #3 *\r\n=\xE9\r\n") << "=€\tEQU #3 *\n=é\n";
        QTest::newRow("outside the BMP") << "Open Text File" << QByteArray("=\xF0\x9F\x98\x80\r\n") << "=\U0001F600\n";
        // C0 AF would be "/" written in two bytes instead of one, which UTF-8 forbids, so the line
        // is shown as two Latin-1 characters.
        QTest::newRow("an overlong form is no UTF-8") << "Open Text File" << QByteArray("=\xC0\xAF\r\n")
                                                       << QString::fromLatin1("=\xC0\xAF\n");
        // These three bytes would decode to U+D800, half of a pair and no character by itself, so
        // they too are shown one by one.
        QTest::newRow("a surrogate's bytes are no UTF-8") << "Open Text File" << QByteArray("=\xED\xA0\x80\r\n")
                                                           << QString::fromLatin1("=\xED\xA0\x80\n");
        // Qt's document would end the line at U+2029, U+FDD0 and U+FDD1.
        for (const char* stop : {"\xE2\x80\xA8", "\xE2\x80\xA9", "\xEF\xB7\x90", "\xEF\xB7\x91"})
            QTest::addRow("a break character %s stays a line", QByteArray(stop).toHex().constData())
                << "Open Text File" << "=\xC3\x89" + QByteArray(stop) + "\r\n" << QString::fromLatin1("=\xC3\x89" + QByteArray(stop) + "\n");
        // As the memo holds them today: one character each.
        QTest::newRow("control characters stay") << "Open Text File" << QByteArray("=\x01\xC3\x89\x1B\xC2\x85\r\n")
                                                  << QString("=\u0001É\u001B\u0085\n");
    }

    void namesShowOneWayAndSaveByteForByte()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, text);
        QFETCH(QString, shown);
        WriteBytes(Path("names.txt"), text);
        if (how == "command line") {
            QCOMPARE(Drive([&] {
                form->OpenCommandLine({"Korvane", Path("names.txt").toStdString()});
                QCoreApplication::processEvents();
            }, {}), Shown());
        } else {
            QCOMPARE(Click(form->Button3, {Choose(Path("names.txt"))}), Shown());
        }
        // The characters shown are checked before the bytes saved: a wrong display could otherwise
        // hide behind a correct file. A line with a break character falls back to Latin-1 as a
        // whole, so its "É" is expected as two characters.
        QCOMPARE(MemoShown(), shown);
        QCOMPARE(Click(form->Button2, {Choose(Path("saved.txt"))}), Shown());
        QCOMPARE(ReadBytes(Path("saved.txt")), text);
        // The line list gives each line's bytes too.
        QCOMPARE(ToBytes(form->Memo1->Lines()), text);
        // The table's names are the bytes read.
        QCOMPARE(ToBytes(form->RPLKorvane1->liste()), text);
    }

    void aTableOfBothNamesLoadsAsOneAndSavesByteForByte()
    {
        // Two names that read alike but differ in bytes, so they are separate entries. The values
        // 1 and 2 fix their order after loading and come back on five digits.
        const std::vector<std::string> lines{"=\xC3\x89" "CRIRE\tEQU #1 *", "=\xC9" "CRIRE\tEQU #2 *"};
        WriteBytes(Path("both.hp"), QByteArray::fromStdString(korvane::ComposeTable(lines).bytes));
        QCOMPARE(Click(form->Button4, {Choose(Path("both.hp"))}), Shown());
        QCOMPARE(MemoShown(), QString("=ÉCRIRE\tEQU #00001 *\n=ÉCRIRE\tEQU #00002 *\n"));
        QCOMPARE(Click(form->Button2, {Choose(Path("both.txt"))}), Shown());
        QCOMPARE(ReadBytes(Path("both.txt")), QByteArray("=\xC3\x89" "CRIRE\tEQU #00001 *\r\n=\xC9" "CRIRE\tEQU #00002 *\r\n"));
    }

    // A line typed or changed is written as UTF-8 when Latin-1 lacks one
    // of its characters or when the text given read as UTF-8; else in
    // Latin-1. The lines given keep their bytes.
    void typedLinesFollowTheTextGiven_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("written");
        const QByteArray utf8 = "=\xC3\x89" "CRIRE\r\n", latin1 = "=\xC9" "CRIRE\r\n";
        QTest::newRow("in a UTF-8 text") << utf8 << "=ÉTÉ" << utf8 + "=\xC3\x89T\xC3\x89";
        QTest::newRow("in a Latin-1 text") << latin1 << "=ÉTÉ" << latin1 + "=\xC9T\xC9";
        // One line that is not UTF-8 is enough for the text as a whole not to read as UTF-8, so
        // the new line follows Latin-1.
        QTest::newRow("in a text of both") << utf8 + latin1 << "=ÉTÉ" << utf8 + latin1 + "=\xC9T\xC9";
        // ASCII bytes fit either encoding and so decide nothing; the typed line then gets the
        // Latin-1 form.
        QTest::newRow("in an ASCII text") << QByteArray("=A\r\n") << "=ÉTÉ" << QByteArray("=A\r\n=\xC9T\xC9");
        // Only the new line is written in UTF-8; the Latin-1 line above it keeps its single-byte
        // "É".
        QTest::newRow("beyond Latin-1, in a Latin-1 text") << latin1 << "=€" << latin1 + "=\xE2\x82\xAC";
    }

    void typedLinesFollowTheTextGiven()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        OpenText(text);
        // The given text ends with a break, so the typing goes to a new last line and leaves the
        // given ones unedited.
        form->Memo1->moveCursor(QTextCursor::End);
        // Key by key, with the characters that no key of the test's map gives.
        for (const QChar c : typed) {
            // One event for each QChar is enough because the typed texts lie within the BMP.
            // sendEvent delivers before it returns and does not take the event over, so it can
            // live on the stack.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form->Memo1, &press);
        }
        QCOMPARE(Click(form->Button2, {Choose(Path("typed.txt"))}), Shown());
        QCOMPARE(ReadBytes(Path("typed.txt")), written);
    }

    void doubleClickListsATableOnlyOnTheBareSurface_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("clicks");  // a double-click on a button clicks it twice
        QTest::newRow("between Button1 and Button4") << QPoint(112, 20) << Qt::LeftButton << true << 0;
        QTest::newRow("above the buttons") << QPoint(300, 3) << Qt::LeftButton << true << 0;
        // The points are in window coordinates. The window is 291 pixels high, so 290 is its last
        // row.
        QTest::newRow("below the memo") << QPoint(200, 290) << Qt::LeftButton << true << 0;
        QTest::newRow("on the memo") << QPoint(200, 150) << Qt::LeftButton << false << 0;
        // A double-click on Button3 is two presses, each opening its own dialog, so the row needs
        // two answers and still lists nothing.
        QTest::newRow("on Button3") << QPoint(300, 20) << Qt::LeftButton << false << 2;
        QTest::newRow("right button") << QPoint(112, 20) << Qt::RightButton << false << 0;
    }

    void doubleClickListsATableOnlyOnTheBareSurface()
    {
        QFETCH(QPoint, at);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, listed);
        QFETCH(int, clicks);
        WriteTable(Path("empty.hp"), {});
        OpenText("=A EQU #1\r\n");
        const QString memo = form->Memo1->toPlainText();
        const QString fileName = FileName();

        QList<window_testing::Answer> answers;
        // One answer for the listing's dialog, one for each click of a button, and none in the
        // rows where no dialog is due.
        if (listed)
            answers << Choose(Path("empty.hp"));
        for (int i = 0; i < clicks; ++i)
            answers << Cancel();
        QCOMPARE(DoubleClick(at, answers, button), Shown());

        if (listed) {
            const QStringList lines = Memo();
            // 18 lines: the header at 0, eight lines at 1 to 8, eight more at 9 to 16 and an empty
            // one at 17. The first line of each group of eight is checked by its text.
            QCOMPARE(lines.size(), 1 + 8 + 8 + 1);
            QCOMPARE(lines.first(), kEmptyTableHeader);
            QCOMPARE(lines.at(1), QString("0010 1010 2010 3010 4010 5010 6010 7010 "));
            QCOMPARE(lines.at(9), QString("00000 ").repeated(8));
            QCOMPARE(lines.last(), QString());
            // The closing empty line has a break of its own, hence two at the end of the memo's
            // text.
            QVERIFY(form->Memo1->toPlainText().endsWith("\n\n"));
        } else {
            QCOMPARE(form->Memo1->toPlainText(), memo);
        }
        // The listing is for reading only: the opened lines and the file name stay, so a table
        // saved now would still hold the opened definition.
        QCOMPARE(Liste(), QStringList{"=A EQU #1"});
        QCOMPARE(FileName(), fileName);
    }

    void dialogsOfferTheLastChosenNameAgain()
    {
        OpenText("=A\r\n");
        QString offered;
        // Stands in for a user's answer: it notes the name offered, then rejects the dialog, so
        // that looking changes nothing. value(0) gives an empty string when no name is selected.
        const auto look = [&](QFileDialog& dialog) {
            offered = dialog.selectedFiles().value(0);
            dialog.reject();
        };
        QCOMPARE(Click(form->Button4, {look}), Shown());
        // The name was chosen through Button3 and is offered by Button4, so the two opening
        // commands share one memory.
        QCOMPARE(offered, Path("open.txt"));
        QCOMPARE(Click(form->Button2, {look}), Shown());
        // If no dialog had come up, offered would still hold open.txt from the first look, and the
        // check would fail.
        QVERIFY2(offered != Path("open.txt"), "the save dialog has its own name");
    }
};

// Defined elsewhere in the same test program, so that these suites share the application object
// made below; each returns its number of failures.
int RunMemoTests(int argc, char** argv);
int RunOpenFileTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // Qt reads this attribute when a dialog is made. Native dialogs would lie outside Qt's
    // widgets, where the tests could not answer them.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The error box is titled after the program file, so run as the program.
    char name[] = "Korvane";
    // The application gets its own argument list, closed by a null pointer, while the real one
    // goes to QtTest. Qt keeps references to both argc and argv, so these locals are declared
    // before the application and outlive it.
    char* appArgv[] = {name, nullptr};
    int appArgc = 1;
    platform::TApplication application(appArgc, appArgv);
    FormTest test;
    const int formFailures = QTest::qExec(&test, argc, argv);
    // The form tests have already run. The other two may run in either order, since C++ does not
    // fix the order in which the operands of + are evaluated; a sum of zero means that no suite
    // reported a failure.
    return RunMemoTests(argc, argv) + RunOpenFileTests(argc, argv) + formFailures;
}

#include "form_test.moc"
