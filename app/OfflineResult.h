#pragma once
// The offline result file: a finished attempt's ticked answers go into a small text file in the result
// folder before the finish waits for the database, and the file goes once the database holds them; when
// the database does not take them, the student sends it to the centre. Code page 1251, every line ending
// in CR LF:
//
//   account id
//   test link id, followed by "ad" for an academic-difference link
//   attempt number
//   one ticked answer id per line (none when nothing was ticked)
//   the seal: PasswordHash of all the lines above, each with its CR LF
//
// Named <account>_<link line>_<attempt>.kvrres, e.g. 17_245_1.kvrres or 17_12ad_2.kvrres. It holds no
// mark and no score. The program reads it back only to delete a file whose attempt the database holds.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace ortelan {

struct TOfflineResult {
    int AccountId = 0;
    int LinkId = 0;       // test_to.id, or test_to_ad.id when AcadDif
    bool AcadDif = false;
    int TryNum = 0;
    std::vector<int> AnswerIds; // in the order the test lists its ticked answers
};

// "17_245_1.kvrres".
[[nodiscard]] QString OfflineResultFileName(const TOfflineResult& R);
// The whole file, seal included.
[[nodiscard]] QByteArray OfflineResultBytes(const TOfflineResult& R);
// Writes the file into Folder (created when missing), replacing one of the same name; returns its full
// path. Throws std::runtime_error when the folder or the file cannot be written.
QString WriteOfflineResult(const TOfflineResult& R, const QString& Folder);
// The file at Path as the program writes it, seal included; nullopt when it cannot be read or is not such a
// file to the byte (a file changed by hand, or another file of that name).
[[nodiscard]] std::optional<TOfflineResult> ReadOfflineResult(const QString& Path);

// Beside the offline file while its finish may still land: the name of the lock of the database session
// that sends the finish (TADOConnection::SessionLock), one line, in "<file>.session" (17_245_1.kvrres.session).
// A later sign-in ends that session before it asks the database about the file, so that its answer stays
// true. The offline file itself stays as it is.
[[nodiscard]] QString OfflineSessionPath(const QString& ResultPath);
// Writes Lock beside ResultPath, replacing what was there. Throws std::runtime_error when it cannot.
void WriteOfflineSession(const QString& ResultPath, const QString& Lock);
// The lock named beside ResultPath; empty when there is none (or not such a line).
[[nodiscard]] QString ReadOfflineSession(const QString& ResultPath);
// Removes what stands beside ResultPath; false when it is there and cannot be removed.
bool RemoveOfflineSession(const QString& ResultPath);

} // namespace ortelan
