#pragma once
// Counting the documents a test left open in an office: a mark taken before the test, then a look at
// every document made after it.
#include "platform/office/OfficeBackend.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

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

// The names of damaged Word files that DamagedWordFile can write: one of each format.
inline const QStringList kDamagedWordFiles{QStringLiteral("повреждён.doc"), QStringLiteral("повреждён.docx")};

// Writes Path as a file that starts like a Word document of its extension (.doc: the compound-file
// signature; .docx: a zip entry) and then holds only garbage, as a damaged download does.
inline bool WriteDamagedWordFile(const QString& Path)
{
    QByteArray bytes = Path.endsWith(QStringLiteral(".docx")) ? QByteArray("PK\x03\x04\x14\x00\x06\x00", 8)
                                                               : QByteArray::fromHex("D0CF11E0A1B11AE1");
    for (int i = 0; i < 6000; ++i)
        bytes += char((i * 7919 + 13) % 251);
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace ortelan::testing
