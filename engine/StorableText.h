#pragma once
// Texts the database can hold. It keeps its texts in code page 1251 (other programs read them so), where
// a character outside it would be stored as '?'. What is typed never holds one (the edits take none), but
// a document may: every import from a document checks its texts with these before it stores anything, so
// that the user is told which character stands where, instead of finding '?' in its place later.
#include <QString>

namespace ortelan {

// The first character of Text that the database cannot hold, as the user is shown it: «×» (U+00D7), a
// character outside the 16-bit range as one (U+1F600); empty when every character of Text can be stored.
[[nodiscard]] QString UnstorableChar(const QString& Text);

// Place (where the text stands, as a sentence starts: "В ячейке «ФИО»") followed by " есть знак «×»
// (U+00D7), который база данных не может сохранить." for the first character of Text the database cannot
// hold; empty when every character of Text can be stored.
[[nodiscard]] QString UnstorableCharText(const QString& Place, const QString& Text);

} // namespace ortelan
