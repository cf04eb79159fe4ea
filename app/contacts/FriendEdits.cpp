/*
 * Turns the friend dialog's add, modify and query into store operations. Add and modify read the
 * store as lines and rewrite it whole through GatherContactLines. Query builds a key from the
 * boxes and parses the first stored line that contains it. Add and modify run under
 * UnlessMemoryRunsOut and report a store error when memory runs out.
 */
#include "app/contacts/FriendEdits.h"

#include "app/contacts/ContactStore.h"
#include "platform/AvailableMemory.h"
#include "platform/CodePage.h"

#include <array>

namespace qw {

AddOutcome AddFriend(const ContactFields& fields)
{
    if (fields.name.isEmpty())
        return AddOutcome::EmptyName;
    return UnlessMemoryRunsOut(
        [&fields] {
            const QByteArray record = ToAnsi(FormatContactRecord(fields));
            const ContactLines store = ReadContactLines();
            // A missing store is allowed; the new store is then the record alone.
            if (store.status == ReadStatus::Failed)
                return AddOutcome::StoreError;
            for (const QString& line : store.lines) {
                // This is a plain substring test over whole lines. A name that appears inside
                // another friend's name, or in any other field or label, counts as a duplicate.
                if (line.contains(fields.name))
                    return AddOutcome::Duplicate;
            }
            const QByteArray text =
                store.status == ReadStatus::Missing ? record : GatherContactLines(store.bytes, record);
            return RewriteContactStore(text) ? AddOutcome::Saved : AddOutcome::StoreError;
        },
        [] { return AddOutcome::StoreError; });
}

ModifyOutcome ModifyFriend(const ContactFields& fields)
{
    return UnlessMemoryRunsOut(
        [&fields] {
            ContactLines store = ReadContactLines();
            if (store.status == ReadStatus::Missing)
                return ModifyOutcome::StoreMissing;
            if (store.status == ReadStatus::Failed)
                return ModifyOutcome::StoreError;
            const QByteArray record = ToAnsi(FormatContactRecord(fields));
            for (qsizetype i = 0; i < store.lines.size(); ++i) {
                // Lines and bytes share indices. Only well-formed lines whose name is exactly
                // equal are replaced, and every such line is replaced, not just the first.
                const ParsedContact parsed = ParseContactRecord(store.lines[i]);
                if (parsed.complete && parsed.fields.name == fields.name)
                    store.bytes[i] = record;
            }
            return RewriteContactStore(GatherContactLines(store.bytes, {})) ? ModifyOutcome::Saved
                                                                             : ModifyOutcome::StoreError;
        },
        [] { return ModifyOutcome::StoreError; });
}

QString FriendQueryKey(const ContactFields& boxes)
{
    const std::array<std::pair<const QString*, const QString*>, 6> pairs{{
        {&kNameLabel, &boxes.name},
        {&kPhoneLabel, &boxes.phone},
        {&kMobileLabel, &boxes.mobile},
        {&kEmailLabel, &boxes.email},
        {&kAddressLabel, &boxes.address},
        {&kRemarkLabel, &boxes.remark},
    }};
    QString key;
    // The last non-empty box wins: a name and an email give the email label and text as the key.
    for (const auto& [label, text] : pairs) {
        if (!text->isEmpty())
            key = *label + *text;
    }
    return key;
}

QueryOutcome QueryFriend(const ContactFields& boxes)
{
    const QString key = FriendQueryKey(boxes);
    if (key.isEmpty())
        return {QueryOutcome::EmptyKey, {}};
    const FoundContact found = FindContactLine(key);
    if (found.status == ReadStatus::Failed)
        return {QueryOutcome::StoreError, {}};
    if (!found.line)
        return {QueryOutcome::NotFound, {}};
    return {QueryOutcome::Found, ParseContactRecord(*found.line).fields};
}

}  // namespace qw
