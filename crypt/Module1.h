#pragma once

#include <QString>

namespace qw {

// The library's module state, shared by ClassDES and RAZEDI_Main. One copy per
// thread that uses the library, like an apartment-threaded module.
struct CryptModuleState {
    bool CurDESType = false;  // true: 128-bit mode, false: 64-bit mode
    QString CurPassword;      // the password accepted by the last submit
    QString CurFileExt;       // last three characters of the path read last
};

CryptModuleState& Module1();

}  // namespace qw
