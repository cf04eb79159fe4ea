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
        *error = QStringLiteral("QUENWICK_CODEPAGE 指定了未知的代码页：%1").arg(QString::fromLocal8Bit(name));
    return false;
}

namespace {

// A half of a surrogate pair without its other half is no character: it
// becomes "?" like any character the code page lacks. (Qt's encoders would
// drop a trailing high half as pending state and fold a middle one together
// with its neighbour.)
QString withoutLoneSurrogates(const QString& text)
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            result[i] = QLatin1Char('?');
    }
    return result;
}

}  // namespace

QByteArray ToAnsi(const QString& rawText)
{
    const QString text = withoutLoneSurrogates(rawText);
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

QString FromAnsi(QByteArrayView bytes, bool* valid)
{
    const QByteArray name = CodePageName();
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) {
        if (valid)
            *valid = true;
        return QString::fromLatin1(bytes);
    }
    // Qt's decoders hold back a character cut off at the end as pending state
    // and never flush it, not even when stateless. A line end, which is no
    // part of any character, ends it as it would end it before the next line
    // of a file: as U+FFFD.
    QString text = decoder.decode(bytes);
    const QString end = decoder.decode(QByteArrayView("\n", 1));
    const bool ended = end.endsWith(u'\n');
    if (ended) {
        text += QStringView(end).chopped(1);
    } else {
        // The line end went into bytes the decoder still holds back: only a
        // decoder that sees it together with the whole text reads the end
        // as it would read it inside a file.
        QByteArray withEnd;
        withEnd.reserve(bytes.size() + 1);
        withEnd.append(bytes).append('\n');
        QStringDecoder whole(name.constData());
        text = whole.decode(withEnd);
        if (text.endsWith(u'\n'))
            text.chop(1);
    }
    if (valid)
        *valid = ended && !decoder.hasError();
    return text;
}

}  // namespace qw
