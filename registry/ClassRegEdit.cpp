/*
 * Implements ClassRegEdit over the ANSI registry calls. Each member hands its path to
 * ParseKeyPath, which cuts the caller's string in place to the sub-key; the member then opens that
 * key, reads or writes one value and closes the key. Handles, result codes and buffers live in the
 * calling thread's ModuleState, so what one call leaves there is seen by the next call on that
 * thread from any object. Writers always return an empty Variant; readers return the value,
 * "Error" on a failed open or read, or empty when the path gives no root.
 */
#include "registry/ClassRegEdit.h"

#include "platform/CodePage.h"
#include "registry/MyTime_registry.h"

namespace qw {

namespace {

// A binary value is written one byte per character, at most this many.
constexpr qsizetype kMaxBinaryCharacters = 32766;
// GetStringValue's fixed buffer.
constexpr std::int32_t kStringBufferSize = 255;

// NoRoot means no registry call was made and LastResult keeps the parse's value; on Open, the
// caller must close OpenKeyHandle.
enum class Opening { NoRoot, Failed, Open };

// The opening steps of every member but CreateKey.
Opening OpenKey(QString& subKey, REGSAM access)
{
    RegistryModuleState& state = ModuleState();
    ParseKeyPath(subKey, state.RootKeyHandle);
    if (state.RootKeyHandle == 0)
        return Opening::NoRoot;
    state.LastResult = RegOpenKeyExA(state.RootKeyHandle, ToAnsi(subKey), 0, access, &state.OpenKeyHandle);
    return state.LastResult == ERROR_SUCCESS ? Opening::Open : Opening::Failed;
}

Variant ErrorText() { return Variant(QStringLiteral("Error")); }

// The close's result replaces LastResult, so after a read or write LastResult tells only of the
// close.
void CloseKey()
{
    RegistryModuleState& state = ModuleState();
    state.LastResult = RegCloseKey(state.OpenKeyHandle);
}

void WriteValue(const QString& entry, DWORD type, const QByteArray& bytes)
{
    RegistryModuleState& state = ModuleState();
    state.LastResult = RegSetValueExA(state.OpenKeyHandle, ToAnsi(entry), 0, type,
                                      reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<DWORD>(bytes.size()));
    CloseKey();
}

// Reads into `buffer` with `size` as its size; true on success.
bool QueryInto(const QString& entry, QByteArray& buffer, DWORD& size)
{
    RegistryModuleState& state = ModuleState();
    // No type pointer is passed, so the stored type is not checked; size goes in as the room in
    // buffer and comes back from the registry.
    state.LastResult = RegQueryValueExA(state.OpenKeyHandle, ToAnsi(entry), nullptr, nullptr,
                                        reinterpret_cast<std::uint8_t*>(buffer.data()), &size);
    return state.LastResult == ERROR_SUCCESS;
}

// The reads of GetBinaryValue and GetStringValue hand DataSize to the registry.
bool QueryWithDataSize(const QString& entry, QByteArray& buffer)
{
    RegistryModuleState& state = ModuleState();
    DWORD size = static_cast<DWORD>(state.DataSize);
    const bool read = QueryInto(entry, buffer, size);
    state.DataSize = static_cast<std::int32_t>(size);
    return read;
}

// Only the blank character goes; a zero character stops the trimming.
QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == ' ')
        ++first;
    while (last > first && text.at(last - 1) == ' ')
        --last;
    return text.mid(first, last - first);
}

}  // namespace

void* ClassRegEdit::QueryInterface(const QUuid& iid)
{
    return iid == _ClassRegEdit::IID ? static_cast<_ClassRegEdit*>(this) : nullptr;
}

Variant ClassRegEdit::SetDWORDValue(QString& SubKey, QString& Entry, std::int32_t& Value)
{
    if (OpenKey(SubKey, KEY_SET_VALUE) != Opening::Open)
        return {};
    // 0x12345678 is written as the bytes 78 56 34 12, and -1 as four FF bytes.
    const auto bits = static_cast<std::uint32_t>(Value);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xff);  // low byte first
    WriteValue(Entry, REG_DWORD, bytes);
    return {};
}

// A value longer than four bytes fails with "Error". The type is not checked, so a REG_SZ "abc"
// with its zero byte reads as 0x00636261.
Variant ClassRegEdit::GetDWORDValue(QString& SubKey, QString& Entry)
{
    const Opening opening = OpenKey(SubKey, KEY_QUERY_VALUE);
    if (opening != Opening::Open)
        return opening == Opening::Failed ? ErrorText() : Variant();
    RegistryModuleState& state = ModuleState();
    // A shorter value replaces only the low bytes; the rest stay from the last read.
    auto bits = static_cast<std::uint32_t>(state.DwordBuffer);
    QByteArray buffer(4, '\0');
    for (int i = 0; i < 4; ++i)
        buffer[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    DWORD size = 4;
    const bool read = QueryInto(Entry, buffer, size);
    bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(buffer[i])) << (8 * i);
    state.DwordBuffer = static_cast<std::int32_t>(bits);
    CloseKey();
    return read ? Variant(state.DwordBuffer) : ErrorText();
}

Variant ClassRegEdit::SetBinaryValue(QString& SubKey, QString& Entry, QString& Value)
{
    if (OpenKey(SubKey, KEY_SET_VALUE) != Opening::Open)
        return {};
    RegistryModuleState& state = ModuleState();
    state.ByteCount = static_cast<std::int32_t>(qMin<qsizetype>(Value.size(), INT32_MAX));
    // Beyond one byte per character, or too long a text, nothing is written.
    QByteArray bytes;
    bool fits = Value.size() <= kMaxBinaryCharacters;
    for (qsizetype i = 0; fits && i < Value.size(); ++i) {
        // Characters are converted one at a time. A character the code page writes as two bytes
        // stops the loop, while one it lacks comes back from ToAnsi as a single "?" and is
        // written.
        const QByteArray code = ToAnsi(QString(Value.at(i)));
        fits = code.size() == 1;
        bytes += code;
    }
    if (!fits) {
        CloseKey();
        return {};
    }
    state.ByteBuffer = bytes;
    WriteValue(Entry, REG_BINARY, state.ByteBuffer);
    return {};
}

Variant ClassRegEdit::GetBinaryValue(QString& SubKey, QString& Entry)
{
    const Opening opening = OpenKey(SubKey, KEY_QUERY_VALUE);
    if (opening != Opening::Open)
        return opening == Opening::Failed ? ErrorText() : Variant();
    RegistryModuleState& state = ModuleState();
    // First ask for the size through a one-byte buffer (the code is not
    // tested), then read that many bytes.
    state.DataSize = 1;
    QByteArray probe(1, ' ');
    QueryWithDataSize(Entry, probe);
    // DataSize blanks give a buffer of exactly DataSize bytes, since a blank is one byte in the
    // code page.
    state.TextBuffer = QString(state.DataSize, ' ');
    QByteArray buffer = ToAnsi(state.TextBuffer);
    const bool read = QueryWithDataSize(Entry, buffer);
    // A double-byte pair decodes to one character, and a stored trailing zero byte comes back as
    // QChar(0).
    state.TextBuffer = FromAnsi(buffer);
    CloseKey();
    return read ? Variant(state.TextBuffer) : ErrorText();
}

// The key is opened with DELETE first, so a missing key ends the call there. The deletion itself
// goes by sub-path from the root, and the tests show that a key with subkeys stays.
Variant ClassRegEdit::DeleteKey(QString& KeyName)
{
    if (OpenKey(KeyName, DELETE) != Opening::Open)
        return {};
    RegistryModuleState& state = ModuleState();
    state.LastResult = RegDeleteKeyA(state.RootKeyHandle, ToAnsi(KeyName));
    CloseKey();
    return {};
}

// Creates every missing level of the path and leaves an existing key and its values alone; a bare
// root gives an empty sub-path. A failed create leaves its code in LastResult, since only an
// opened key is closed.
Variant ClassRegEdit::CreateKey(QString& SubKey)
{
    RegistryModuleState& state = ModuleState();
    ParseKeyPath(SubKey, state.RootKeyHandle);
    if (state.RootKeyHandle == 0)
        return {};
    state.LastResult = RegCreateKeyA(state.RootKeyHandle, ToAnsi(SubKey), &state.OpenKeyHandle);
    if (state.LastResult == ERROR_SUCCESS)
        CloseKey();
    return {};
}

Variant ClassRegEdit::SetStringValue(QString& SubKey, QString& Entry, QString& Value)
{
    if (OpenKey(SubKey, KEY_SET_VALUE) != Opening::Open)
        return {};
    WriteValue(Entry, REG_SZ, ToAnsi(Value) + '\0');
    return {};
}

// The stored bytes overwrite the front of 255 blanks; trimming and then dropping the last
// character removes the zero that SetStringValue wrote. Example: "plain\0" plus 249 blanks trims
// to "plain\0" and chops to "plain". Trailing blanks survive behind the zero but leading ones do
// not, and a value without a zero loses its last real character. 254 single-byte characters plus
// the zero fill the buffer; one more makes the read fail.
Variant ClassRegEdit::GetStringValue(QString& SubKey, QString& Entry)
{
    const Opening opening = OpenKey(SubKey, KEY_QUERY_VALUE);
    if (opening != Opening::Open)
        return opening == Opening::Failed ? ErrorText() : Variant();
    RegistryModuleState& state = ModuleState();
    state.TextBuffer = QString(kStringBufferSize, ' ');
    state.DataSize = kStringBufferSize;
    QByteArray buffer = ToAnsi(state.TextBuffer);
    const bool read = QueryWithDataSize(Entry, buffer);
    // The whole buffer: the data and the blanks it did not overwrite.
    state.TextBuffer = FromAnsi(buffer);
    CloseKey();
    if (!read)
        return ErrorText();
    state.TextBuffer = TrimBlanks(state.TextBuffer);
    // A value that leaves only blanks comes back as a null QString.
    return Variant(state.TextBuffer.isEmpty() ? QString() : state.TextBuffer.chopped(1));
}

}  // namespace qw
