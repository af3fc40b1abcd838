// Files and line lists as the window tests compare them.
#pragma once

#include "Classes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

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

// Releases whatever waits on a pipe: every two seconds, until it is
// destroyed, it opens the pipe at both ends for a moment, so a waiting open
// returns and a waiting read ends. A test then fails instead of hanging.
class PipeRelease {
public:
    explicit PipeRelease(std::string path) : path_(std::move(path))
    {
        std::signal(SIGPIPE, SIG_IGN);  // a writer whose reader went away
        thread_ = std::thread([this] { Run(); });
    }
    ~PipeRelease()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    PipeRelease(const PipeRelease&) = delete;
    PipeRelease& operator=(const PipeRelease&) = delete;

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::seconds(2), [this] { return stop_; })) {
            const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
            if (fd < 0)
                continue;
            wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; });
            char sink[4096];
            while (::read(fd, sink, sizeof sink) > 0) {
            }
            ::close(fd);
        }
    }

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace window_testing
