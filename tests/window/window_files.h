// Files and line lists as the window tests compare them.
#pragma once

#include "Classes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace window_testing {

inline QStringList ToList(const platform::TStrings& lines)
{
    QStringList list;
    for (int i = 0; i < lines.Count(); ++i)
        list << QString::fromLatin1(lines.Get(i));
    return list;
}

// A missing file reads as "<missing>", which no test writes.
inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace window_testing
