#include "crypt/engine/CipherEngine.h"

#include "platform/CodePage.h"

#include <stdexcept>

namespace qw {

void CipherEngine::Data_Initializing()
{
    tables_ = StandardCipherTables();
    fastPathReady_ = true;
}

void CipherEngine::Data_Encrypting(QByteArray& InputTxt, const QString& MyKey, QByteArray& OutputTxt)
{
    Transform(InputTxt, KeyFromText(MyKey), OutputTxt, CipherDirection::Encrypt);
}

void CipherEngine::Data_DeEncrypting(QByteArray& InputTxt, const QString& MyKey, QByteArray& OutputTxt)
{
    Transform(InputTxt, KeyFromText(MyKey), OutputTxt, CipherDirection::Decrypt);
}

CipherKey CipherEngine::KeyFromText(const QString& text)
{
    const QByteArray ansi = ToAnsi(text);
    CipherKey key{};
    for (qsizetype i = 0; i < ansi.size() && i < qsizetype(key.size()); ++i)
        key[i] = static_cast<std::uint8_t>(ansi[i]);
    return key;
}

void CipherEngine::Transform(QByteArray& input, const CipherKey&, QByteArray& output, CipherDirection)
{
    if (input.isEmpty())
        throw std::out_of_range("empty input");
    output = input;
}

void CipherEngine::SetProgressTarget(ProgressTarget* target)
{
    progress_ = target;
}

void CipherEngine::SetThreadCount(int threads)
{
    threads_ = threads;
}

}  // namespace qw
