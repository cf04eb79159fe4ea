/*
 * Returns this thread's module state, created on that thread's first call.
 */
#include "crypt/Module1.h"

namespace qw {

CryptModuleState& Module1()
{
    thread_local CryptModuleState state;
    return state;
}

}  // namespace qw
