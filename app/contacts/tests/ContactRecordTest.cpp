#include "app/contacts/ContactRecord.h"

#include <gtest/gtest.h>

using qw::ContactFields;
using qw::FormatContactRecord;
using qw::ParseContactRecord;

TEST(ContactRecord, FormatsLabelsAndValuesInOrder)
{
    EXPECT_EQ(FormatContactRecord({"张三", "010-1234", "13900001111", "zs@example.cn", "北京", "老同学"}),
              QStringLiteral("姓名：张三 电话：010-1234 手机：13900001111 email：zs@example.cn 住址：北京 备注：老同学"));
    // Only a name: the other labels follow one another directly.
    EXPECT_EQ(FormatContactRecord({"李四", "", "", "", "", ""}),
              QStringLiteral("姓名：李四 电话： 手机： email： 住址： 备注："));
}

TEST(ContactRecord, ParsesWhatItFormats)
{
    const ContactFields cases[] = {
        {"张三", "010-1234", "13900001111", "zs@example.cn", "北京", "老同学"},
        {"李四", "", "", "", "", ""},
        {"", "", "", "", "", ""},
        {"  ", " x ", "　", "Mixed Case", "住址", "电话备注"},  // label words without their blank are plain text
        {"王五", "", "139", "", "", "末尾"},
    };
    for (const ContactFields& fields : cases) {
        const auto parsed = ParseContactRecord(FormatContactRecord(fields));
        EXPECT_TRUE(parsed.complete);
        EXPECT_EQ(parsed.fields, fields) << FormatContactRecord(fields).toStdString();
    }
}

TEST(ContactRecord, LabelsInsideValuesCutAtTheirFirstOccurrence)
{
    // A remark holding the remark label keeps everything after the first one.
    auto parsed = ParseContactRecord(FormatContactRecord({"甲", "", "", "", "", "见 备注：下"}));
    EXPECT_EQ(parsed.fields.remark, QStringLiteral("见 备注：下"));

    // A name holding " 电话" is cut before it; the telephone starts inside the name.
    parsed = ParseContactRecord(FormatContactRecord({"乙 电话丙", "123", "", "", "", ""}));
    EXPECT_EQ(parsed.fields.name, QStringLiteral("乙"));
    EXPECT_EQ(parsed.fields.phone, QStringLiteral(" 电话：123"));  // 丙 took the colon's place

    // The first three characters are skipped, whatever they are.
    parsed = ParseContactRecord(QStringLiteral("ABC丁 电话：1 手机：2 email：3 住址：4 备注：5"));
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.fields, (ContactFields{"丁", "1", "2", "3", "4", "5"}));
}

TEST(ContactRecord, MalformedLinesGiveEmptyValuesInsteadOfFailing)
{
    struct Case {
        QString line;
        ContactFields fields;
    };
    const Case cases[] = {
        {"", {}},
        {"姓", {}},
        {"随便一行文字", {}},
        // The mobile label is missing: the telephone and the mobile cannot be located.
        {"姓名：甲 电话：1 email：3 住址：4 备注：5", {"甲", "", "", "3", "4", "5"}},
        // Out of order: the telephone, between crossed labels, is empty.
        {"姓名：甲 手机：2 电话：1 email：3 住址：4 备注：5", {"甲 手机：2", "", "2 电话：1", "3", "4", "5"}},
        // A label word at the very end without its colon.
        {"姓名：甲 电话：1 手机：2 email：3 住址：4 备注", {"甲", "1", "2", "3", "4", ""}},
        // A line shorter than the skipped name label.
        {"ab 电话：1 手机：2 email：3 住址：4 备注：5", {"", "1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseContactRecord(c.line);
        EXPECT_FALSE(parsed.complete) << c.line.toStdString();
        EXPECT_EQ(parsed.fields, c.fields) << c.line.toStdString();
    }
}
