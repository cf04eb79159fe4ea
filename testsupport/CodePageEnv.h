#pragma once

#include <QByteArray>

// Sets QUENWICK_CODEPAGE for one test and puts the old value back.
class CodePageEnv final {
public:
    explicit CodePageEnv(const char* name) : saved_(qgetenv("QUENWICK_CODEPAGE")) { qputenv("QUENWICK_CODEPAGE", name); }
    ~CodePageEnv() { qputenv("QUENWICK_CODEPAGE", saved_); }
    CodePageEnv(const CodePageEnv&) = delete;
    CodePageEnv& operator=(const CodePageEnv&) = delete;

private:
    QByteArray saved_;
};
