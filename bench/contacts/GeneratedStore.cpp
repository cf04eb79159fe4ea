/*
 * Builds a synthetic contacts store in memory. Each of the count records takes a name, phone,
 * mobile, e-mail, address and remark, picked from fixed lists by the record index. Each record is
 * formatted by the contact record formatter and ended with CRLF, and the whole text is converted
 * to the ANSI code page at the end.
 */
#include "GeneratedStore.h"

#include "app/contacts/ContactRecord.h"
#include "platform/CodePage.h"

#include <QStringList>

QByteArray GenerateContactStore(int count)
{
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗");
    const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰涛明超秀霞平刚");
    const QStringList cities = {"北京市", "上海市", "广州市", "深圳市", "杭州市", "成都市", "武汉市", "西安市"};
    const QStringList streets = {"中山路", "人民路", "解放路", "建设路", "和平街", "长江路"};
    const QStringList remarks = {"同学", "同事", "老朋友", "邻居", "", "大学室友"};
    QString text;
    // About 70 characters per record are reserved up front, so appending does not keep
    // reallocating.
    text.reserve(count * 70);
    for (int i = 0; i < count; ++i) {
        // The surname cycles with every record, the first given character changes every 7 records,
        // and two of every three records get a second given character. For example, i = 14 gives
        // surnames[14], given[2] and given[1].
        const QString name = QString(surnames[i % surnames.size()]) + given[(i / 7) % given.size()]
            + (i % 3 ? QString(given[(i / 13) % given.size()]) : QString());
        const qw::ContactFields fields{
            name,
            QStringLiteral("010-%1").arg(60000000 + i),
            QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("user%1@mail.cn").arg(i),
            cities[i % cities.size()] + streets[(i / 5) % streets.size()] + QString::number(i % 300) + "号",
            remarks[i % remarks.size()],
        };
        text += qw::FormatContactRecord(fields);
        text += QStringLiteral("\r\n");
    }
    return qw::ToAnsi(text);
}
