#pragma once
// The Word imports of curriculum tables and student lists. Both ask the user for a document, read the
// first table of it (row 1 is a header) and store each further row as it is read, without a
// transaction; both save the document in place and close it when done. The document is closed on
// every way out, failures included. Exceptions that come before the rows are read (a document without
// a table, a failing database call) leave the routine unsaved; the caller shows them.
// Before anything is stored, the cells that the import reads are checked for characters the database
// cannot hold: a document with one stores nothing, its cells that hold such characters turn red (the
// document is saved), and the message names the first of them by row and column and the character.
#include "platform/data/ADOConnection.h"

namespace ortelan {

// One curriculum position per row: speciality id, term, group number (may be empty), discipline name
// (added to `disciplines` when missing), course-project flag (may be empty), control form name. Every
// cell is checked before the row stores anything: a number cell that holds no whole number, a text
// longer than its column or a control form that is not found refuses the row whole (no discipline of
// it is added); its cells turn red, the message names the row, the cell and its text, and the import
// ends there, as it does when a row fails. Earlier rows stay stored.
// CheckOnly stores nothing: the cells the real import would refuse and the discipline names it would
// add turn red in the saved document.
void ImportCurriculumFromWord(TADOConnection& Conn, bool CheckOnly);

// One student per row: group, full name, city, address, phones, contract, login, password. A row with
// a login adds personal data and a group membership to that existing account. A row without one gets a
// new account with a generated login (initials and a number, the next free one when it is taken) and a
// random password; both are written into the row only after the account was stored, so the saved
// document is the list handed to the students. A row whose account could not be made is marked in the
// document instead, and a closing message counts such rows. A row with a text longer than its column is
// refused before anything of it is stored: its cell turns red and a message names it.
void ImportStudentsFromWord(TADOConnection& Conn);

} // namespace ortelan
