#include "platform/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qw {

QByteArray CodePageName()
{
    const QByteArray name = qgetenv("QUENWICK_CODEPAGE").trimmed();
    return name.isEmpty() ? QByteArrayLiteral("GB18030") : name;
}

bool CodePageIsUsable(QString* error)
{
    const QByteArray name = CodePageName();
    if (QStringEncoder(name.constData()).isValid() && QStringDecoder(name.constData()).isValid())
        return true;
    if (error)
        *error = QStringLiteral("QUENWICK_CODEPAGE names an unknown code page: %1").arg(QString::fromLatin1(name));
    return false;
}

QByteArray ToAnsi(const QString& text)
{
    const QByteArray name = CodePageName();
    QStringEncoder encoder(name.constData());
    if (!encoder.isValid())
        return text.toLatin1();
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // Some characters are missing: encode one code point at a time so that
    // exactly those become "?".
    bytes.clear();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QStringEncoder single(name.constData());
        const QByteArray one = single.encode(QStringView(text).mid(i, width));
        bytes += single.hasError() ? QByteArray("?") : one;
        i += width;
    }
    return bytes;
}

QString FromAnsi(QByteArrayView bytes)
{
    const QByteArray name = CodePageName();
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

}  // namespace qw
