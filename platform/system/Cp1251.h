#pragma once
// Code page 1251 (Windows Cyrillic): the bytes that leave the program for digests, the XOR routine and
// the offline result file. Every 1251 character is one UTF-16 unit, so positions agree in both forms.
#include <QByteArray>
#include <QString>

namespace ortelan {

// True when the character has a place in code page 1251.
[[nodiscard]] bool IsCp1251Char(QChar c);

// Each character becomes one byte; one that 1251 cannot hold becomes '?'.
[[nodiscard]] QByteArray ToCp1251(const QString& text);

// Each byte becomes one character.
[[nodiscard]] QString FromCp1251(const QByteArray& bytes);

// The text limited to 1251 characters, one for one ('?' in place of the others), as text entering
// the system is kept.
[[nodiscard]] QString LimitToCp1251(const QString& text);

} // namespace ortelan
