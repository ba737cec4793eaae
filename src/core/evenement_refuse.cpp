#include "core/evenement_refuse.h"

#include <QHash>

#include "core/colonnes_tables.h"
#include "core/executor.h"
#include "core/proprietaires.h"
#include "core/registre_sync.h"
#include "core/une_fois.h"

namespace evenementRefuse {
namespace {
// Whether the table's rows predate the events that update them: the things the events hold (a seat,
// a bed) rather than occurrences of them, and a patient's record an admission fills in.
bool tableDesChoses(const QString& table) {
  if (table == QLatin1String("patients")) return true;
  for (const uneFois::Evenement& e : uneFois::evenements())
    if (table == QLatin1String(e.table) && uneFois::ligneEstLaChose(e)) return true;
  return false;
}

// Whether an event may only update a row of the table that predates it (a tenant's month an
// instalment paid on): such a row still to send goes with the next push, whose refusal brings what the
// firm holds of it, or refuses it when the firm holds none and its writer cannot take the refused events
// off it (reprendreAvec).
bool tableModifiee(const QString& table) { return table == QLatin1String("hotel_loyers"); }

// No writer draws a key holding it, so that a key's own text never reads as standing under another.
constexpr QChar kSous = QLatin1Char('>');

QHash<QString, Reprise>& reprises() {
  static QHash<QString, Reprise> r;
  return r;
}

QString colonneEtat(const QString& table) {
  for (const FicheSync& s : registreSync::specs())
    if (s.table == table) return s.etatCol;
  return {};
}
}  // namespace

const QStringList& tables() {
  static const QStringList t{QStringLiteral("sieges_engins"),
                             QStringLiteral("passagers"),
                             QStringLiteral("ventes"),
                             QStringLiteral("operations_epargne_carte"),
                             QStringLiteral("prestation_abonnes"),
                             QStringLiteral("parking_tickets"),
                             QStringLiteral("parking_encaissements"),
                             QStringLiteral("hotel_factures"),
                             QStringLiteral("hotel_paiements"),
                             QStringLiteral("hotel_loyers"),
                             QStringLiteral("hotel_garanties"),
                             QStringLiteral("hotel_sejours"),
                             QStringLiteral("paiementloyer"),
                             QStringLiteral("journaliers"),
                             QStringLiteral("clients"),
                             QStringLiteral("approvisionner_caisse"),
                             QStringLiteral("depenses"),
                             QStringLiteral("admissionHopital"),
                             QStringLiteral("patients"),
                             QStringLiteral("consultations"),
                             QStringLiteral("caisse_change"),
                             QStringLiteral("mouvements_tresorerie"),
                             QStringLiteral("comptes_epargne"),
                             QStringLiteral("comptes_credit"),
                             QStringLiteral("operations"),
                             QStringLiteral("proforma")};
  return t;
}

void reprendreAvec(const QString& table, Reprise reprise) { reprises().insert(table, std::move(reprise)); }

QString sousEvenement(const QString& parent, const QString& propre) {
  return parent.isEmpty() ? propre : racine(parent) + kSous + propre;
}

QString racine(const QString& cle) { return cle.section(kSous, 0, 0); }

bool appartient(const QString& cle, const QString& evenement) {
  return !evenement.isEmpty() && cle.startsWith(evenement) &&
         (cle.size() == evenement.size() || cle.at(evenement.size()) == kSous);
}

QString sqlDeLaFamille(const QString& expression, int n) {
  // A range rather than a pattern: the key's index still answers it. '?' is the character after '>'.
  return QStringLiteral("(%1 = ?%2 OR (%1 >= ?%2 || '>' AND %1 < ?%2 || '?'))").arg(expression).arg(n);
}

int marquer(Executor& ex, const QStringList& cles, const QList<LigneRefusee>& lignes) {
  // The push's mark on rows the server refused, whichever module wrote them.
  const proprietaires::Portee portee(proprietaires::Proprietaire::reception);
  int n = 0;
  for (const QString& table : tables()) {
    // A thing's row may predate the event: only the server knows what it should go back to.
    if (tableDesChoses(table)) continue;
    const std::optional<QSet<QString>> cols = ColonnesTables::colonnesDe(ex, table);
    if (!cols || !cols->contains(QLatin1String(kColonne))) continue;
    const QString etat = colonneEtat(table);
    // A row still to send is not sent again: the server refuses it whatever it holds.
    const QString sortie =
        cols->contains(etat)
            ? QStringLiteral(", \"%1\" = CASE WHEN \"%1\" = 'no' THEN 'rejete' ELSE \"%1\" END")
                  .arg(verifierIdentifiant(etat))
            : QString();
    const QString attente = tableModifiee(table) && cols->contains(etat)
                                ? QStringLiteral(" AND \"%1\" IS NOT 'no'").arg(verifierIdentifiant(etat))
                                : QString();
    const QString sql = QStringLiteral("UPDATE ") + verifierIdentifiant(table) +
                        QStringLiteral(" SET status = '") + QLatin1String(kStatut) + QLatin1Char('\'') +
                        sortie + QStringLiteral(" WHERE ") + sqlDeLaFamille(QLatin1String(kColonne)) +
                        QStringLiteral(" AND CAST(status AS TEXT) = '0'") + attente;
    // One key at a time: each is a seek in the column's index.
    for (const QString& cle : cles)
      if (!cle.isEmpty()) n += ex.rawUpdate(sql, {cle});
  }
  for (const LigneRefusee& l : lignes) {
    const std::optional<QSet<QString>> cols = ColonnesTables::colonnesDe(ex, l.table);
    if (!cols) continue;
    const QString etat = colonneEtat(l.table);
    const QString t = verifierIdentifiant(l.table);
    if (!l.tenue) {
      if (tableDesChoses(l.table) && cols->contains(etat))
        n += ex.rawUpdate(QStringLiteral("UPDATE ") + t +
                              QStringLiteral(" SET \"%1\" = 'rejete' WHERE id = ? AND \"%1\" = 'no'")
                                  .arg(verifierIdentifiant(etat)),
                          {l.id});
      else if (const auto r = reprises().constFind(l.table); r != reprises().cend() && (*r)(ex, l.id, cles))
        ++n;
      else if (tableModifiee(l.table) && cols->contains(etat))
        n += ex.rawUpdate(
            QStringLiteral("UPDATE ") + t + QStringLiteral(" SET status = '") + QLatin1String(kStatut) +
                QStringLiteral("', \"%1\" = 'rejete' WHERE id = ? AND CAST(status AS TEXT) = '0'")
                    .arg(verifierIdentifiant(etat)),
            {l.id});
      continue;
    }
    // The server's copy, taken as a reception takes it.
    QStringList affectations;
    QVariantList valeurs;
    for (auto it = l.tenue->constBegin(); it != l.tenue->constEnd(); ++it) {
      if (it.key() == QLatin1String("id") || it.key() == etat || !cols->contains(it.key())) continue;
      affectations << verifierIdentifiant(it.key()) + QStringLiteral(" = ?");
      valeurs << (it.value().isNull() || it.value().isUndefined() ? QVariant() : it.value().toVariant());
    }
    if (cols->contains(etat)) affectations << QStringLiteral("\"%1\" = 'ok'").arg(verifierIdentifiant(etat));
    if (affectations.isEmpty()) continue;
    n += ex.rawUpdate(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") +
                          affectations.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?"),
                      valeurs << l.id);
  }
  return n;
}
}  // namespace evenementRefuse
