#pragma once
// The user's side of a question sent to Word: the document the program handed over is a file, which the
// user opens in their own office, changes and saves; the program reads that file.
#include "platform/office/Word.h"

#include <functional>
#include <memory>

namespace ortelan::apptest {

// File opened on Office as the user's office opens it, its question table changed by Edit, saved and
// closed.
inline void EditInWord(const std::shared_ptr<OfficeBackend>& Office, const QString& File,
                       const std::function<void(const WordTable&)>& Edit)
{
    WordApplication user(Office);
    const WordDocument doc = user.Documents().Open(File);
    Edit(doc.Tables().Item(1));
    doc.Save();
    user.Quit();
}

} // namespace ortelan::apptest
