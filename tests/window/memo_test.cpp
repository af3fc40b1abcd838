// The memo's line list as a view of its text.
#include "StdCtrls.h"

#include <QtTest>

#include <functional>

namespace {

using Edit = std::function<void(platform::TStrings&)>;

}  // namespace

// Lets a test row carry the callable in a column and QFETCH take it out again. The macro
// specialises a Qt template, so it has to stand at global scope, outside the namespace that holds
// the alias.
Q_DECLARE_METATYPE(Edit)

class MemoTest : public QObject {
    Q_OBJECT

private slots:
    void linesAreAViewOfTheText_data()
    {
        // The values streamed into a row must have exactly the column types. Texts are therefore
        // wrapped in QByteArray, as a bare literal would go in as a QString, and lambdas in Edit.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("count");
        const Edit none = [](platform::TStrings&) {};
        QTest::newRow("final break opens no line") << QByteArray("a\r\nb\r\n") << none << QByteArray("a\r\nb\r\n") << 2;
        QTest::newRow("last line without break") << QByteArray("a\r\nb") << none << QByteArray("a\r\nb") << 2;
        QTest::newRow("empty") << QByteArray() << none << QByteArray() << 0;
        QTest::newRow("one empty line") << QByteArray("\r\n") << none << QByteArray("\r\n") << 1;
        // Four breaks make four lines: CR after a, LF after b, CR LF after c, and a last LF that
        // ends an empty line.
        QTest::newRow("breaks become CR LF") << QByteArray("a\rb\nc\r\n\n") << none << QByteArray("a\r\nb\r\nc\r\n\r\n") << 4;
        // The length 6 counts the NUL and the c behind it; without it the array would end at b and
        // the row would prove nothing about NUL.
        QTest::newRow("ends at NUL") << QByteArray("a\r\nb\0c", 6) << none << QByteArray("a\r\nb") << 2;
        QTest::newRow("delete takes its break") << QByteArray("a\r\nb\r\n") << Edit([](auto& l) { l.Delete(0); })
                                                << QByteArray("b\r\n") << 1;
        QTest::newRow("delete last unbroken line") << QByteArray("a\r\nb") << Edit([](auto& l) { l.Delete(1); })
                                                   << QByteArray("a\r\n") << 1;
        QTest::newRow("insert before a line") << QByteArray("a\r\n") << Edit([](auto& l) { l.Insert(0, "x"); })
                                              << QByteArray("x\r\na\r\n") << 2;
        QTest::newRow("add after an unbroken line") << QByteArray("a") << Edit([](auto& l) { l.Add("x"); })
                                                    << QByteArray("a\r\nx\r\n") << 2;
        QTest::newRow("add to empty") << QByteArray() << Edit([](auto& l) { l.Add("x"); }) << QByteArray("x\r\n") << 1;
        QTest::newRow("assign: every line with CR LF") << QByteArray("old") << Edit([](auto& l) {
            platform::TStringList list;
            list.Append("x");
            list.Append("");
            l.Assign(list);
        }) << QByteArray("x\r\n\r\n") << 2;
        // Two list entries give four lines: the first splits at its CR and LF into a, b and c, and
        // d follows.
        QTest::newRow("assign: breaks inside a line split it") << QByteArray() << Edit([](auto& l) {
            platform::TStringList list;
            list.Append("a\rb\nc");
            list.Append("d");
            l.Assign(list);
        }) << QByteArray("a\r\nb\r\nc\r\nd\r\n") << 4;
        // The cut reaches past the entry itself: c, the break after b and the whole entry d are
        // gone.
        QTest::newRow("assign: a NUL inside a line ends the text") << QByteArray() << Edit([](auto& l) {
            platform::TStringList list;
            list.Append("a");
            list.Append(std::string("b\0c", 3));
            list.Append("d");
            l.Assign(list);
        }) << QByteArray("a\r\nb") << 2;
        QTest::newRow("clear") << QByteArray("a\r\n") << Edit([](auto& l) { l.Clear(); }) << QByteArray() << 0;
        // Each line as it was read, UTF-8 or Latin-1, also when lines come and go.
        const QByteArray utf8 = "\xC3\x89t\xC3\xA9", latin1 = "\xC9t\xE9";
        QTest::newRow("both readings keep their bytes") << utf8 + "\r\n" + latin1 + "\r\n" << none
                                                        << utf8 + "\r\n" + latin1 + "\r\n" << 2;
        // Captured by value, since the edit runs after this function has returned and its locals
        // utf8 and latin1 are gone.
        QTest::newRow("a UTF-8 line put in a Latin-1 text") << latin1 + "\r\n" << Edit([=](auto& l) {
            l.Insert(0, utf8.toStdString());
        }) << utf8 + "\r\n" + latin1 + "\r\n" << 2;
        QTest::newRow("a Latin-1 line added to a UTF-8 text") << utf8 << Edit([=](auto& l) {
            l.Add(latin1.toStdString());
        }) << utf8 + "\r\n" + latin1 + "\r\n" << 2;
        // The three lines spell the same word and differ only in bytes, C9 74 E9 against C3 89 74
        // C3 A9. The bytes left over show that the first line went and the other two kept their
        // own form.
        QTest::newRow("delete the first of the same line both ways") << latin1 + "\r\n" + utf8 + "\r\n" + latin1
                                                                     << Edit([](auto& l) { l.Delete(0); })
                                                                     << utf8 + "\r\n" + latin1 << 2;
        QTest::newRow("delete the last of both ways") << utf8 + "\r\n" + latin1 << Edit([](auto& l) { l.Delete(1); })
                                                      << utf8 + "\r\n" << 1;
        QTest::newRow("clear forgets how lines were read") << utf8 + "\r\n" << Edit([=](auto& l) {
            l.Clear();
            l.Add(latin1.toStdString());
        }) << latin1 + "\r\n" << 1;
    }

    void linesAreAViewOfTheText()
    {
        QFETCH(QByteArray, text);
        QFETCH(Edit, edit);
        QFETCH(QByteArray, after);
        QFETCH(int, count);
        platform::TMemo memo;
        memo.SetText(text.toStdString());
        // The edit goes in through Lines and the result is read back through Text and Count, so
        // the two must agree.
        edit(memo.Lines());
        QCOMPARE(QByteArray::fromStdString(memo.Text()), after);
        QCOMPARE(memo.Lines().Count(), count);
    }

    void linesGiveTheBytesTheyWereReadFrom()
    {
        // The Latin-1 word stands at index 0 and again at 3, with its UTF-8 spelling between them,
        // so a reading chosen once for the whole text would not pass.
        const std::vector<std::string> lines{"\xC9t\xE9", "\xC3\x89t\xC3\xA9", "ascii", "\xC9t\xE9", "\xE2\x82\xAC"};
        platform::TMemo memo;
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        memo.SetText(text);
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            QCOMPARE(memo.Lines().Get(i), lines[static_cast<std::size_t>(i)]);
        QCOMPARE(memo.Text(), text);
    }

    void aLineReadIsCutButTheTextIsNot()
    {
        platform::TMemo memo;
        const std::string line(5000, 'x');
        memo.SetText(line + "\r\n");
        // Get stops at 4096 of the 5000 characters. Code that writes back a line it got this way
        // would lose the other 904.
        QCOMPARE(memo.Lines().Get(0), line.substr(0, 4096));
        QCOMPARE(memo.Text(), line + "\r\n");
    }
};

int RunMemoTests(int argc, char** argv)
{
    // qExec returns the number of failed tests, so 0 means success.
    MemoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "memo_test.moc"
