/*
 * Gives buttons and memos the class library's interface over Qt's widgets. A memo's text enters as
 * bytes through SetText, which decodes it line by line and keeps in encoding_ how the lines were
 * read; Text and TMemoLines::Get turn document blocks back into bytes by that record. TMemoLines
 * works on the memo's own document: it edits blocks in place where it can, and otherwise rebuilds
 * the whole text through Text and SetText.
 */
#include "StdCtrls.h"

#include "Files.h"
#include "Forms.h"
#include "Graphics.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

// The view points into `text` and copies nothing, so it is good only while that string lives; a
// temporary lasts until the call it is passed to returns.
std::u16string_view Units(const QString& text)
{
    return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

}  // namespace

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    // OnClick is read at each click, so it may be set or replaced after construction.
    connect(this, &QPushButton::clicked, this, [this] { TApplication::Dispatch(OnClick); });
}

int TMemoLines::Count() const
{
    const QTextDocument* doc = memo_.document();
    // A block's length counts its separator, so an empty last block has length 1 and is no line:
    // "a\nb" gives 2, "a\n" gives 1, an empty memo 0.
    return doc->blockCount() - (doc->lastBlock().length() <= 1 ? 1 : 0);
}

std::string TMemoLines::Get(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TMemoLines::Get");
    const QTextDocument* doc = memo_.document();
    QString line = doc->findBlockByNumber(index).text();
    qsizetype cut = std::min(line.size(), static_cast<qsizetype>(TMemo::kMaxLineLength));
    if (cut < line.size() && line.at(cut - 1).isHighSurrogate())
        --cut;  // a character is not split
    line.truncate(cut);
    TMemoEncoding::Writer writer(memo_.Encoding());
    std::string bytes;
    // With mixed lines the writer has to pass through the earlier lines in order before it reaches
    // this one; their bytes are thrown away.
    if (memo_.Encoding().HasMixedLines())
        for (QTextBlock block = doc->begin(); block.blockNumber() < index; block = block.next()) {
            writer.Append(bytes, Units(block.text()));
            bytes.clear();
        }
    writer.Append(bytes, Units(line));
    return bytes;
}

void TMemoLines::Insert(int index, const std::string& line, Object)
{
    const int count = Count();
    if (index < 0 || index > count)
        throw std::out_of_range("TMemoLines::Insert");
    if (!TMemoEncoding::IsAscii(line)) {
        // Read as the text it joins, so that it is written back as given.
        memo_.SetText(WithLineInserted(memo_.Text(), index, line));
        return;
    }
    QTextDocument* doc = memo_.document();
    QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())) + u'\n';
    QTextCursor cursor(doc);
    // Inserting at `count` appends: "c" after "a\nb" goes in as "\nc\n", after "a\n" as "c\n".
    if (index < count) {
        cursor.setPosition(doc->findBlockByNumber(index).position());
    } else {
        cursor.movePosition(QTextCursor::End);
        if (doc->lastBlock().length() > 1)
            text.prepend(u'\n');  // the last line had no break of its own
    }
    cursor.insertText(text);
}

void TMemoLines::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TMemoLines::Delete");
    if (memo_.Encoding().HasMixedLines()) {
        // The lines after it are written back in their turn.
        memo_.SetText(WithLineDeleted(memo_.Text(), index));
        return;
    }
    const QTextBlock block = memo_.document()->findBlockByNumber(index);
    QTextCursor cursor(block);
    // Selecting up to the next block takes the line break too. The last block has none, so only
    // its text goes, and the empty block left is not counted.
    if (block.next().isValid())
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TMemoLines::Clear()
{
    memo_.clear();
    memo_.ResetEncoding();
}

void TMemoLines::Assign(const TStrings& source)
{
    if (&source != this)
        memo_.SetText(source.Text());
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), lines_(*this) {}

void TMemo::SetText(std::string_view bytes)
{
    bytes = UpToNul(bytes);
    // Checked before anything changes, so a text that does not fit leaves the memo as it was.
    CheckFits(bytes.size());
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()) + 1);
    TMemoEncoding::Reader reader;
    ForEachLine(bytes, [&](std::string_view line) {
        const auto size = static_cast<qsizetype>(line.size());
        if (reader.Take(line))
            text += QString::fromUtf8(line.data(), size);
        else
            text.append(QLatin1String(line.data(), size));
        text += u'\n';
    });
    // The loop ends every line with a break; one the source did not have is taken off again, so
    // "a\r\nb" becomes "a\nb".
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
        text.chop(1);
    setPlainText(text);
    encoding_ = reader.Finish(bytes);
}

std::string TMemo::Text() const
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(document()->characterCount()) + 2 * document()->blockCount());
    TMemoEncoding::Writer writer(encoding_);
    int number = 1;
    // The break is written before each block but the first, so an empty last block yields the
    // closing CR LF. `number` counts from 1 for the error.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++number) {
        if (number > 1)
            bytes += "\r\n";
        if (!writer.Append(bytes, Units(block.text())))
            throw ETextEncodingError(number);
    }
    return bytes;
}

void TMemo::setFontName(const QString& name)
{
    fontName_ = name;
    setFont(DesignFont(font(), name, 0));
}

void TMemo::setFontPixelSize(int size)
{
    setFont(DesignFont(font(), QString(), size));
}

void TMemo::changeEvent(QEvent* event)
{
    // Tab stops every eight characters, as definition files are laid out.
    if (event->type() == QEvent::FontChange)
        setTabStopDistance(8 * QFontMetricsF(font()).averageCharWidth());
    QPlainTextEdit::changeEvent(event);
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & Qt::ShiftModifier) && !isReadOnly()) {
        // textCursor() is a copy, but the memo's own cursor moves along with the inserted break;
        // the view still has to be scrolled to it.
        textCursor().insertBlock();
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace platform
