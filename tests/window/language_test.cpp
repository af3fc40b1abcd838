// The window in the process's language, which its environment chose: the
// error box's words and Qt's own in the file dialogs. The buttons' captions
// and the form's title are the form's, the same in both languages. Run once
// in French and once in English (tests/window/CMakeLists.txt), on an X
// screen.
#include "FKorvane.h"
#include "Language.h"
#include "modal_driver.h"

#include <QTemporaryDir>
#include <QtTest>

using window_testing::Drive;
using window_testing::Shown;

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    void boxesAndDialogsSpeakTheLanguage()
    {
        const bool english = platform::CurrentLanguage() == platform::Language::English;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QString("Form1"));
        const QStringList captions{form.Button1->text(), form.Button2->text(), form.Button3->text(),
                                   form.Button4->text()};
        QCOMPARE(captions, (QStringList{"Save HP48 File", "Save Text File", "Open Text File", "Load HP48 File"}));

        // Open Text File of a file that is not there: Qt's dialog, then the box.
        const QString missing = folder.filePath("missing.txt");
        QString title, lookIn;
        const window_testing::Answer look = [&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            lookIn = dialog.labelText(QFileDialog::LookIn);
            window_testing::Choose(missing)(dialog);
        };
        const Shown shown = Drive([&] { QTest::mouseClick(form.Button3, Qt::LeftButton); }, {look});
        const QString said = english ? "Cannot open the file %1." : "Ne peut ouvrir le fichier %1.";
        QCOMPARE(shown, Shown::ErrorBox("Korvane", said.arg(missing)));
        QCOMPARE(title, english ? QString("Open") : QString("Ouvrir"));
        QCOMPARE(lookIn, english ? QString("Look in:") : QString("Voir dans :"));
        // A folder's type in the dialog's list, a word Qt's French catalog lacks.
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
                 english ? QString("Folder") : QString("Dossier"));

        // A refusal of the memo: the text was never read, so nothing changed.
        // Opens a text of these bytes, then saves it as a table, into saved.
        const auto openAndSave = [&](const QString& name, const QByteArray& bytes, Shown& saved) {
            const QString path = folder.filePath(name + ".txt");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            QCOMPARE(Drive([&] { QTest::mouseClick(form.Button3, Qt::LeftButton); }, {window_testing::Choose(path)}),
                     Shown());
            saved = Drive([&] { QTest::mouseClick(form.Button1, Qt::LeftButton); },
                          {window_testing::Choose(folder.filePath(name + ".hp"))});
        };
        Shown refused;
        openAndSave("big", "=A\tEQU #1 *\r\n=B\tEQU #123456 *\r\n", refused);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(refused.modals.size(), 1);
        const QString text = refused.modals[0].text;
        const QStringList otherWords = english ? QStringList{"Ligne", "valeur", "dépasse", "fichier"}
                                               : QStringList{"Line", "value", "exceeds", "file "};
        for (const QString& word : otherWords)
            QVERIFY2(!text.contains(word), qPrintable(text));
        QVERIFY2(text.contains(english ? "Line 2: the value #123456 exceeds #FFFFF" : "Ligne 2 : la valeur #123456 dépasse #FFFFF"),
                 qPrintable(text));

        // The box of convert's warnings, once the table is saved.
        Shown warned;
        openAndSave("odd", "=A\tEQU #1 *\r\n=NOHASH\tEQU 5 *\r\n", warned);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(warned.modals.size(), 1);
        const QString warning = warned.modals[0].text;
        QVERIFY2(warning.endsWith(english ? "odd.txt:2: Warning: no 'EQU #': the value read is 0"
                                          : "odd.txt:2: Avertissement : pas de « EQU # » : la valeur lue est 0"),
                 qPrintable(warning));
        for (const QString& word : english ? QStringList{"Avertissement", "valeur"} : QStringList{"Warning", "value"})
            QVERIFY2(!warning.contains(word), qPrintable(warning));
    }
};

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    char name[] = "Korvane";  // the error box is titled after the program file
    char* appArgv[] = {name, nullptr};
    int appArgc = 1;
    platform::TApplication application(appArgc, appArgv);
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "language_test.moc"
