#pragma once
// Counting the documents a test left open in an office: a mark taken before the test, then a look at
// every document made after it.
#include "platform/office/OfficeBackend.h"

namespace ortelan::testing {

// A document id taken now: the documents made later are those with greater ids.
inline DocumentId DocumentMark(OfficeBackend& office)
{
    const DocumentId id = office.NewDocument(DocumentKind::Text);
    office.Close(id);
    return id;
}

// How many documents made after the mark are still open.
inline int OpenSince(OfficeBackend& office, DocumentId mark)
{
    const DocumentId next = DocumentMark(office);
    int open = 0;
    for (DocumentId id = mark + 1; id < next; ++id) {
        try {
            (void)office.TableCount(id);
            ++open;
        } catch (const OfficeError&) {
        }
    }
    return open;
}

} // namespace ortelan::testing
