#include "core/schema/etapes_125_a_126.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/registre_sync.h"

namespace etapes125a126 {
namespace {
// The column that marks a synchronised table's row to send, when the table keeps it.
QString colonneAEnvoyer(const QString& table, const QSet<QString>& colonnes) {
  for (const FicheSync& s : registreSync::specs())
    if (s.table == table && colonnes.contains(s.etatCol)) return verifierIdentifiant(s.etatCol);
  return {};
}
}  // namespace
}  // namespace etapes125a126

QString MigrationV125::description() const {
  return QStringLiteral("Devise de l'entreprise pour les lignes écrites sans devise");
}

void MigrationV125::upgrade(Executor& db, PreferencesStore& prefs) {
  // Only the firm signed in on this file, and only with its currency known: a guess would become a
  // currency of its own in every per-currency total. The mended rows go to the server again, so that
  // a device reading the server's rows sees the same currency.
  const QString devise = prefs.texte(QStringLiteral("devise")).trimmed();
  const QString idm = prefs.texte(QStringLiteral("idm")).trimmed();
  if (devise.isEmpty() || idm.isEmpty()) return;
  for (const QString& table :
       {QStringLiteral("produits"), QStringLiteral("ventes"), QStringLiteral("journaliers")}) {
    const std::optional<QSet<QString>> cols = DatabaseService::colonnesDe(db, table);
    if (!cols || !cols->contains(QStringLiteral("devise")) || !cols->contains(QStringLiteral("idm")))
      continue;
    const QString etat = etapes125a126::colonneAEnvoyer(table, *cols);
    const int n = db.rawUpdate(
        QStringLiteral("UPDATE ") + table + QStringLiteral(" SET devise = ?") +
            (etat.isEmpty() ? QString() : QStringLiteral(", ") + etat + QStringLiteral(" = 'no'")) +
            QStringLiteral(" WHERE idm = ? AND (devise IS NULL OR devise = '')"),
        {devise, idm});
    if (n > 0)
      qInfo().noquote() << QString::number(n) + QStringLiteral(" enregistrements mis à jour dans ") + table +
                               QStringLiteral(" avec la devise: ") + devise;
  }
}

QString MigrationV126::description() const {
  return QStringLiteral("Journal : paiement en espèces pour les lignes écrites sans moyen");
}

void MigrationV126::upgrade(Executor& db, PreferencesStore&) {
  const std::optional<QSet<QString>> cols = DatabaseService::colonnesDe(db, QStringLiteral("journaliers"));
  if (!cols || !cols->contains(QStringLiteral("mode_paiement"))) return;
  db.rawUpdate(QStringLiteral(
      "UPDATE journaliers SET mode_paiement = 'Cash' WHERE mode_paiement IS NULL OR mode_paiement = ''"));
}
