#pragma once

#include "TestHome.h"
#include "app/contacts/ContactStore.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

// A private data root with helpers to lay the store down and read it back.
class StoreTest : public ::testing::Test {
protected:
    static QByteArray Gb(const QString& text) { return QStringEncoder("GB18030").encode(text); }

    static void WriteBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray ReadBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void WriteStore(const QByteArray& bytes) { WriteBytes(qw::ContactStorePath(), bytes); }
    // Lines encoded in GB18030, each with CR LF.
    void WriteStoreLines(const QStringList& lines)
    {
        QString text;
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        WriteStore(Gb(text));
    }
    QByteArray StoreBytes() const { return ReadBytes(qw::ContactStorePath()); }
    bool StoreExists() const { return QFile::exists(qw::ContactStorePath()); }
    // A folder where the store should be: it exists but cannot be read or replaced.
    void MakeStoreUnusable()
    {
        QFile::remove(qw::ContactStorePath());
        ASSERT_TRUE(QDir().mkpath(qw::ContactStorePath()));
    }

    TestHome home;
};
