#pragma once

#include <QString>
#include <QStringView>

namespace qw {

// One friend's six values, in the order of the record line.
struct ContactFields {
    QString name;
    QString phone;
    QString mobile;
    QString email;
    QString address;
    QString remark;
    bool operator==(const ContactFields&) const = default;
};

// The labels as written before each value in a record line.
inline const QString kNameLabel = QStringLiteral("姓名：");
inline const QString kPhoneLabel = QStringLiteral(" 电话：");
inline const QString kMobileLabel = QStringLiteral(" 手机：");
inline const QString kEmailLabel = QStringLiteral(" email：");
inline const QString kAddressLabel = QStringLiteral(" 住址：");
inline const QString kRemarkLabel = QStringLiteral(" 备注：");

QString FormatContactRecord(const ContactFields& fields);

struct ParsedContact {
    ContactFields fields;
    // All five later labels were found, in order: the line is a well-formed
    // record. Otherwise the values that cannot be located are empty.
    bool complete = false;
};

// Values are found by the first occurrence of each label word (without its
// colon); the name starts at the fourth character, whatever the first three are.
ParsedContact ParseContactRecord(QStringView line);

}  // namespace qw
