#pragma once

#include "TestHome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

// Files and folders for the lock tests in a private temporary root. The tests
// may run as root, where permission bits do not stop access: they check the
// bits, never a refused open.
class LockFixture : public ::testing::Test {
protected:
    QString makeFile(const QString& name, const QByteArray& content = "content", unsigned mode = 0644)
    {
        const QString path = home.file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(content);
        file.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
    QString makeFolder(const QString& name, unsigned mode = 0755)
    {
        const QString path = home.file(name);
        EXPECT_TRUE(QDir().mkpath(path));
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
    // Reads a file also when it is denied and the tests run as its owner.
    static QByteArray bytesOf(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        const unsigned mode = modeOf(path);
        ::chmod(native.constData(), mode | 0400);
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        ::chmod(native.constData(), mode);
        return bytes;
    }
    static unsigned modeOf(const QString& path)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 077777;
    }
    static bool exists(const QString& path) { return QFileInfo::exists(path); }
    // A mode as it is written, e.g. "4755", for readable comparisons.
    static std::string octal(unsigned mode) { return QByteArray::number(mode, 8).rightJustified(4, '0').toStdString(); }

    // Denied folders are opened up again so that the temporary root can go,
    // also when the tests run as an ordinary user.
    void TearDown() override { openUp(home.root()); }
    static void openUp(const QString& path)
    {
        const QFileInfo info(path);
        if (info.isSymLink())
            return;
        ::chmod(QFile::encodeName(path).constData(), info.isDir() ? 0700 : 0600);
        if (info.isDir())
            for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                openUp(path + "/" + name);
    }

    TestHome home;
};
