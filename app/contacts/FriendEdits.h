#pragma once

#include "app/contacts/ContactRecord.h"

#include <QString>

namespace qw {

// What the friend dialog's add, modify and query do to the store; the dialog
// turns each outcome into its message.

enum class AddOutcome { EmptyName, Duplicate, Saved, StoreError };
// Refuses an empty name and a name that occurs anywhere in any stored line;
// otherwise writes the old lines reversed, then the new record.
AddOutcome AddFriend(const ContactFields& fields);

enum class ModifyOutcome { Saved, StoreMissing, StoreError };
// Rewrites the store reversed, replacing each well-formed line whose name
// equals `fields.name` by the new record; the file then ends with an empty line.
ModifyOutcome ModifyFriend(const ContactFields& fields);

// The key of the exact query: the label and text of the last non-empty box
// (boxes in record order); empty when every box is empty.
QString FriendQueryKey(const ContactFields& boxes);

struct QueryOutcome {
    enum Kind { EmptyKey, NotFound, Found, StoreError } kind = NotFound;
    ContactFields fields;  // when Found
};
// The first line in file order that contains the key, parsed. A missing
// store is NotFound.
QueryOutcome QueryFriend(const ContactFields& boxes);

}  // namespace qw
