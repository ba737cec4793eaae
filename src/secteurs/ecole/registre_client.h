#pragma once

#include <QByteArray>
#include <QString>

#include "core/types.h"

struct ReponseServeur;

// The register's routes as a client post sends them to the serving post: each value one
// percent-encoded path segment, bodies with the pupil's keys in the order the serving post reads.
namespace registreClient {

QString routeApprenants(const QString& idm, const QString& idSuc, const QString& texte);
QString routeExistsApprenant(const QString& nom, const QString& postnom, const QString& prenom,
                             const QString& idm, const QString& idSuc);
QString routeExistsCode(const QString& code, const QString& idm, const QString& idSuc, qint64 id);
QString routeUpdateApprenant(qint64 id);
QString routeVentes(const QString& code, const QString& idm, const QString& idSuc);

// The pupil object: its keys in order, the two amounts as numbers, then the id for an edit, then the
// firm and branch. An edit carries neither the photo nor the paid total, which it must not overwrite.
QByteArray corpsApprenant(const Row& apprenant, bool edition);
// A payment row with its keys in the order the serving post reads them.
QByteArray corpsVente(const Row& ligne);

// Reads an answer that must be a JSON array; one that is not becomes a failure with the reader's text.
bool lireTableau(ReponseServeur& r, QList<Row>* lignes = nullptr);
// The text a failure shows: the connection and time-out texts alone, anything else after "Erreur: ".
QString texteToast(const ReponseServeur& r);

}  // namespace registreClient
