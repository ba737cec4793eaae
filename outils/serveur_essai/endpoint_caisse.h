#pragma once

#include <QVariantMap>
#include <functional>

class ConnexionSqlite;
class ServeurEssai;

// A line of an open basket on the stand-in's checkout endpoint (columns of `ventes`, keyed by `iu`).
void ajouterLigneCaisseEssai(ServeurEssai& serveur, const QVariantMap& ligne);

// The firm's open basket lines that meet `ou` (on caisse_ventes, `args` its parameters) closed as a
// checkout closes them: their goods drawn on the firm's stock first, as the lines of status `statut`, a
// refusal there (returned) writing nothing; then, in one transaction, `ecrire`'s changes to them and each
// line a pushed sale row, which every device's next reception carries, its basket copy gone.
QString fermerLignesCaisseEssai(ConnexionSqlite& b, const QString& idm, const QString& poste,
                                const QString& utilisateur, const QString& ou, const QVariantList& args,
                                const QString& statut, const std::function<void()>& ecrire);
