/*
 * Holds a member's result as nothing, a 32-bit integer or a QString, empty by default. The const
 * char* constructor is deleted, so literals must be wrapped in QString; toInt gives 0 for
 * non-integers, and equality compares both the kind and the value.
 */
#pragma once

#include <QString>
#include <cstdint>
#include <variant>

namespace qw {

// A member's result: empty, a 32-bit integer or a text.
class Variant {
public:
    Variant() = default;
    Variant(std::int32_t value) : value_(value) {}
    Variant(const QString& text) : value_(text) {}
    Variant(const char*) = delete;

    bool isEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    bool isInt() const { return std::holds_alternative<std::int32_t>(value_); }
    bool isText() const { return std::holds_alternative<QString>(value_); }
    std::int32_t toInt() const { return isInt() ? std::get<std::int32_t>(value_) : 0; }
    QString toText() const;

    bool operator==(const Variant&) const = default;

private:
    std::variant<std::monostate, std::int32_t, QString> value_;
};

}  // namespace qw
