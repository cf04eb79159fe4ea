#include "app/contacts/ContactRecord.h"

#include <array>

namespace qw {

QString FormatContactRecord(const ContactFields& f)
{
    return kNameLabel + f.name + kPhoneLabel + f.phone + kMobileLabel + f.mobile + kEmailLabel + f.email
        + kAddressLabel + f.address + kRemarkLabel + f.remark;
}

ParsedContact ParseContactRecord(QStringView line)
{
    // Label words searched without their colon; the value starts after the
    // blank, the word and the colon.
    struct Marker {
        QStringView word;
        qsizetype skip;
    };
    static const std::array<Marker, 5> markers{{
        {u" 电话", 4},
        {u" 手机", 4},
        {u" email", 7},
        {u" 住址", 4},
        {u" 备注", 4},
    }};

    // starts[i] / ends[i]: 0-based bounds of value i, -1 when its label is missing.
    std::array<qsizetype, 6> starts{};
    std::array<qsizetype, 6> ends{};
    starts[0] = 3;
    for (size_t i = 0; i < markers.size(); ++i) {
        const qsizetype at = line.indexOf(markers[i].word);
        ends[i] = at;
        starts[i + 1] = at < 0 ? -1 : at + markers[i].skip;
    }
    ends[5] = line.size();

    ParsedContact parsed;
    parsed.complete = true;
    std::array<QString*, 6> values{&parsed.fields.name,    &parsed.fields.phone,   &parsed.fields.mobile,
                                   &parsed.fields.email,   &parsed.fields.address, &parsed.fields.remark};
    for (size_t i = 0; i < values.size(); ++i) {
        const qsizetype start = starts[i];
        const qsizetype end = ends[i];
        if (start < 0 || end < 0 || end < start) {
            parsed.complete = false;
            continue;
        }
        *values[i] = line.mid(start, end - start).toString();
    }
    return parsed;
}

}  // namespace qw
