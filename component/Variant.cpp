/*
 * Gives text as stored, an integer in decimal, anything else an empty string.
 */
#include "component/Variant.h"

namespace qw {

QString Variant::toText() const
{
    if (isText())
        return std::get<QString>(value_);
    if (isInt())
        return QString::number(std::get<std::int32_t>(value_));
    return {};
}

}  // namespace qw
