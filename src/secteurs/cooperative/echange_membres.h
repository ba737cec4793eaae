#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/types.h"

// The members and their photos to and from the firm's account server. Each returns the text the
// register shows, or throws ErreurMeruva with it (the console gets the failure line too).
namespace echange_membres {
inline constexpr int kDelaiMs = 30000;
inline constexpr int kLotExport = 200;
inline constexpr int kLotImport = 500;

// All members of the branch (every status), or the one of this number when iu is not empty.
QCoro::Task<QString> envoiMembresEpargne(QString iu = {});
// The nineteen-key records of the rows, in the order the server reads them.
QByteArray enregistrementsMembres(const Rows& lignes, const QString& idm, const QString& idSuc);
QCoro::Task<QString> recevoirMembresEpargne();

// Photos: the number of photos sent or downloaded; failures are logged and rethrown.
QCoro::Task<int> exportImagesToServer();
QCoro::Task<int> importImagesFromServer();
QString _computeFileHash(const QString& chemin);
// The archive of the rows' existing photos in the private temporary folder; `decrites` receives
// the rows put in it.
QString _createImageZip(const Rows& lignes, Rows& decrites);
// The plain-named file entries written to the photos folder; returns their count.
int _extractZipToImagesDirectory(const QString& archive);
}  // namespace echange_membres
