#pragma once

#include <QByteArray>

// A contacts store of `count` friends in GB18030, with Chinese names and
// addresses, as the add dialog writes them.
QByteArray GenerateContactStore(int count);
