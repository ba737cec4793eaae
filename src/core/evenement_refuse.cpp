#include "core/evenement_refuse.h"

#include "core/colonnes_tables.h"
#include "core/executor.h"
#include "core/proprietaires.h"
#include "core/registre_sync.h"
#include "core/une_fois.h"

namespace evenementRefuse {
namespace {
// Whether the table's rows are the things the events hold, rather than occurrences of them.
bool tableDesChoses(const QString& table) {
  for (const uneFois::Evenement& e : uneFois::evenements())
    if (table == QLatin1String(e.table) && QLatin1String(e.chose) == QLatin1String("iu")) return true;
  return false;
}

QString colonneEtat(const QString& table) {
  for (const FicheSync& s : registreSync::specs())
    if (s.table == table) return s.etatCol;
  return {};
}
}  // namespace

const QStringList& tables() {
  static const QStringList t{QStringLiteral("sieges_engins"), QStringLiteral("passagers"),
                             QStringLiteral("ventes"), QStringLiteral("operations_epargne_carte")};
  return t;
}

int marquer(Executor& ex, const QStringList& cles) {
  // The push's marks on the rows the server refused.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  int n = 0;
  for (const QString& table : tables()) {
    const std::optional<QSet<QString>> cols = ColonnesTables::colonnesDe(ex, table);
    if (!cols || !cols->contains(QLatin1String(kColonne))) continue;
    const QString etat = colonneEtat(table);
    // A row still to send is not sent again: the server refuses it whatever it holds.
    const QString sortie =
        cols->contains(etat)
            ? QStringLiteral("\"%1\" = CASE WHEN \"%1\" = 'no' THEN 'rejete' ELSE \"%1\" END")
                  .arg(verifierIdentifiant(etat))
            : QString();
    const bool chose = tableDesChoses(table);
    if (chose && sortie.isEmpty()) continue;
    const QString sql = QStringLiteral("UPDATE ") + verifierIdentifiant(table) + QStringLiteral(" SET ") +
                        (chose ? sortie
                               : QStringLiteral("status = '") + QLatin1String(kStatut) + QLatin1Char('\'') +
                                     (sortie.isEmpty() ? QString() : QStringLiteral(", ") + sortie)) +
                        QStringLiteral(" WHERE cle_evenement = ?") +
                        (chose ? QStringLiteral(" AND \"%1\" = 'no'").arg(etat)
                               : QStringLiteral(" AND CAST(status AS TEXT) = '0'"));
    // One key at a time: each is a seek in the column's index.
    for (const QString& cle : cles)
      if (!cle.isEmpty()) n += ex.rawUpdate(sql, {cle});
  }
  return n;
}
}  // namespace evenementRefuse
