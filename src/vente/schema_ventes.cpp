#include "vente/schema_ventes.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preferences_store.h"

namespace {
void svJournal(const QString& prefixe, const std::exception& e) {
  qInfo().noquote() << prefixe + texteErreur(e);
}
}  // namespace

void SchemaVentes::verifier(DatabaseService& db) { ajouterColonneDevise(db); }

void SchemaVentes::ajouterColonneDevise(DatabaseService& db, const QString& prefixeErreur,
                                        const QString& deviseParDefaut, bool chaqueEtape) {
  // Only the signed-in firm's rows take its currency; with no currency chosen, rows stay without one
  // rather than take a guess that every per-currency total would then carry.
  const auto& prefs = PreferencesStore::instance();
  QString devise = prefs.getString(QStringLiteral("devise")).value_or(QString()).trimmed();
  if (devise.isEmpty()) devise = deviseParDefaut;
  const QString idm = prefs.getString(QStringLiteral("idm")).value_or(QString());
  try {
    for (const QString& table :
         {QStringLiteral("produits"), QStringLiteral("ventes"), QStringLiteral("journaliers")}) {
      if (devise.isEmpty() || idm.isEmpty()) continue;
      // Through the service's update: the rows are marked to send and the engine is told.
      const int n = db.update(table, {{QStringLiteral("devise"), devise}},
                              QStringLiteral("idm = ? AND (devise IS NULL OR devise = '')"), {idm});
      if (n > 0 || chaqueEtape)
        qInfo().noquote() << QString::number(n) + QStringLiteral(" enregistrements mis à jour dans ") +
                                 table + QStringLiteral(" avec la devise: ") + devise;
    }
  } catch (const std::exception& e) {
    svJournal(prefixeErreur, e);
  }
}
